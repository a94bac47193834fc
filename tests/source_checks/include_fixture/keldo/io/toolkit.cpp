// The file layer on the toolkit.
#include <QFile>
#include <unistd.h>

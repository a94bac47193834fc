// The file layer on the toolkit.
#include <unistd.h>
#include <QFile>

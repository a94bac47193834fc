// IcoFile: a Windows icon file holding several 16-colour images, such as the
// program's main icon resource.
//
// Each image becomes a 4-bit bitmap with its own colour table of at most 16
// opaque colours and a 1-bit mask for its fully transparent pixels. An image
// with more colours than that, a partly transparent pixel, or a side of more
// than 256 pixels cannot be stored so: std::invalid_argument.
#pragma once

#include <QByteArray>
#include <QImage>
#include <vector>

namespace keldo {

QByteArray IcoFile(const std::vector<QImage>& images);

}  // namespace keldo

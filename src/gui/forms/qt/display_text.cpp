/*
 * Decodes bytes as UTF-8 and falls back to Latin-1 on error.
 */
#include "gui/forms/qt/display_text.hpp"

#include <QByteArrayView>
#include <QStringDecoder>

namespace keldo::forms {

QString DisplayText(std::string_view eight_bit_text) {
  const QByteArrayView bytes(eight_bit_text.data(), static_cast<qsizetype>(eight_bit_text.size()));
  // Stateless makes a sequence cut short at the end an error too.
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  return QString::fromLatin1(bytes);
}

}  // namespace keldo::forms

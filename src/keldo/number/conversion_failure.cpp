/*
 * Joins the quoted text and its description into one message and throws it.
 */
#include "keldo/number/conversion_failure.hpp"

#include <string>
#include <string_view>

#include "keldo/errors.hpp"

namespace keldo {

void ThrowConversionFailure(std::string_view text, std::string_view what_it_is_not) {
  std::string message;
  // The fixed text takes 18 characters, so 20 spares the appends a reallocation.
  message.reserve(text.size() + what_it_is_not.size() + 20);
  message += '\'';
  message += text;
  message += "' is not a valid ";
  message += what_it_is_not;
  throw EConvertError(std::move(message));
}

}  // namespace keldo

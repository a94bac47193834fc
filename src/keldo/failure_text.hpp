// FailureDisplayText: the text a front end shows for a failure's message.
//
// A full stop is appended when the message is not empty and its last byte
// has a code above that of the full stop (0x2E): after a letter, a digit, a
// colon, a slash or any byte from 0x80 up, but not after ".", a blank, a
// control byte or the punctuation from "!" to "-". An empty message stays
// empty. Every front end (window and command line) uses this one rule.
#pragma once

#include <string>
#include <string_view>

namespace keldo {

std::string FailureDisplayText(std::string_view message);

}  // namespace keldo

// One option as read from the settings store in which the calendar application keeps them.
#pragma once

#include <string>

namespace quorvex {

struct SettingText {
    enum class State { Missing, Text, Unconvertible };
    State state = State::Missing;
    std::u16string text;  // set when state is Text; a DWORD reads as its decimal text
};

}  // namespace quorvex

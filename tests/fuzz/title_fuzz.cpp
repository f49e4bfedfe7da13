// The upper-casing against the C library's towupper, and the foreground-title filter through
// the link with the recording fakes: the hotkey reaches the calendar exactly when the title,
// upper-cased, names none of the applications that use Ctrl+Shift+C themselves.
#include <clocale>
#include <cwctype>

#include "fakes.h"
#include "fuzz_input.h"
#include "upper_case.h"

namespace {

using quorvex::fakes::Printable;

// The capitals that the program keeps: those in ASCII and Latin-1 (so not the capital of y with
// diaeresis, U+0178, nor of the micro sign, U+039C).
char16_t ReferenceUpper(char16_t c) {
    const auto upper = static_cast<std::uint32_t>(std::towupper(c));
    return upper != c && upper <= 0xFF ? static_cast<char16_t>(upper) : c;
}

bool ReferenceBlocks(const std::u16string& upper) {
    for (const std::u16string_view name : {u"MICROSOFT EXCEL", u"MICROSOFT WORD", u"QUORVEX"})
        for (std::size_t at = 0; at + name.size() <= upper.size(); ++at)
            if (std::u16string_view(upper).substr(at, name.size()) == name) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) quorvex::fuzz::Broken("set-up", "no C.UTF-8 locale");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorvex::fuzz::Input input(data, size);
    const std::u16string title = input.Text();

    const std::u16string upper = quorvex::UpperCase(title);
    std::u16string expected;
    for (const char16_t c : title) expected += ReferenceUpper(c);
    QVX_RULE(upper == expected, "UpperCase gives the ASCII and Latin-1 capitals",
             "\"" + Printable(title) + "\" gave \"" + Printable(upper) + "\", expected \"" + Printable(expected) + "\"");

    quorvex::fakes::Program p;
    p.calendarClass.running = true;
    p.foreground.title = title;
    p.link.ShowCalendarForHotKey();
    bool shown = false;
    for (const std::string& line : p.log) shown |= line == "calendar1.ShowCalendar(0,-1)";
    const bool blocks = ReferenceBlocks(expected);
    QVX_RULE(shown != blocks, "the hotkey is held back exactly for Excel, Word and Quorvex",
             "\"" + Printable(title) + "\": " + (shown ? "shown" : "held back"));
    QVX_RULE(quorvex::TitleBlocksHotKey(title) == blocks, "TitleBlocksHotKey names the same titles",
             "\"" + Printable(title) + "\"");
    return 0;
}

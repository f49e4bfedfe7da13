// The hotkey's wording from OptionCtrlShiftC, the tooltip and menu caption that carry it, and
// the tip's cut to 63 bytes in single- and double-byte code pages: at a character's edge, as
// long as fits, and in the record exactly as cut with zeros after it.
#include <cstring>

#include "fakes.h"
#include "fuzz_input.h"
#include "hot_key_text.h"

namespace {

using quorvex::fakes::Printable;

std::string Hex(std::string_view bytes) {
    std::string out;
    char buffer[4];
    for (const char b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02x", static_cast<unsigned char>(b));
        out += buffer;
    }
    return out;
}

// Which bytes lead a double-byte character: none, code page 932's, or 936's (and 949's, 950's).
enum class CodePage { SingleByte, Japanese, Chinese };

bool Leads(CodePage page, unsigned char b) {
    switch (page) {
        case CodePage::SingleByte: return false;
        case CodePage::Japanese: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        case CodePage::Chinese: return b >= 0x81 && b <= 0xFE;
    }
    return false;
}

// A platform that only tells lead bytes, for CutTipText alone.
class CodePagePlatform final : public quorvex::TrayPlatform {
public:
    explicit CodePagePlatform(CodePage page) : page_(page) {}
    bool IsLeadByte(unsigned char b) override { return Leads(page_, b); }
    std::uintptr_t ControlWindow() override { return 0; }
    bool ShellNotifyIcon(std::uint32_t, const quorvex::NotifyIconRecord&) override { return false; }
    std::string ToAnsi(std::u16string_view) override { return {}; }
    void SetControlSize(int, int) override {}
    void SetMenuCaption(quorvex::MenuItem, std::u16string_view) override {}
    void SetForegroundMainWindow() override {}
    quorvex::ScreenPoint CursorPosition() override { return {}; }
    std::optional<quorvex::ScreenRect> IconRect(std::uintptr_t, std::uint32_t) override { return std::nullopt; }
    bool TrackMenu(quorvex::ScreenPoint, const std::optional<quorvex::ScreenRect>&) override { return false; }
    quorvex::ConfirmAnswer ConfirmOkCancel(std::u16string_view, std::u16string_view) override {
        return quorvex::ConfirmAnswer::NotShown;
    }
    void UnloadMainWindowAndEndProcess() override {}

private:
    CodePage page_;
};

// The cut is a prefix of at most 63 bytes that ends at a character's edge (or with the text)
// and that the next character would take past 63 bytes.
template <typename IsLead>
void CheckCut(const std::string& ansi, const std::string& cut, IsLead isLead, const char* where) {
    const std::string detail = std::string(where) + ": " + Hex(ansi) + " cut to " + Hex(cut);
    QVX_RULE(cut.size() <= 63 && ansi.compare(0, cut.size(), cut) == 0, "the tip is a prefix of at most 63 bytes", detail);
    std::size_t edge = 0;
    while (edge < cut.size()) edge += isLead(static_cast<unsigned char>(ansi[edge])) ? 2 : 1;
    QVX_RULE(edge == cut.size() || cut.size() == ansi.size(), "the tip ends at a character's edge", detail);
    if (cut.size() < ansi.size()) {
        const std::size_t next = cut.size() + (isLead(static_cast<unsigned char>(ansi[cut.size()])) ? 2 : 1);
        QVX_RULE(next > 63, "the tip keeps every character that fits", detail);
    }
}

void CheckRecordTip(const quorvex::NotifyIconRecord& r, const std::string& cut, const char* where) {
    char expected[64] = {};
    std::memcpy(expected, cut.data(), cut.size());
    QVX_RULE(std::memcmp(r.szTip, expected, 64) == 0, "the record holds the cut tip and zeros after it",
             std::string(where) + ": " + Hex(std::string_view(r.szTip, 64)) + ", expected " + Hex(cut));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorvex::fuzz::Input input(data, size);
    const std::uint8_t mode = input.Byte();
    const std::u16string value = input.CountedText();
    const std::u16string tip = input.CountedText();

    quorvex::fakes::Program p;
    p.trayPlatform.dbcs = (mode & 4) != 0;
    switch (mode & 3) {
        case 0: break;  // missing
        case 1: p.settings.SetUnconvertible(std::u16string(quorvex::kKeyOptionCtrlShiftC)); break;
        default: p.settings.Set(std::u16string(quorvex::kKeyOptionCtrlShiftC), value); break;
    }
    const bool readsFalse = (mode & 3) >= 2 && quorvex::fuzz::ReferenceBoolean(value) == false;
    const std::u16string hotKeyText = readsFalse ? u"Windows Key-C" : u"Ctrl-Shift-C";
    const std::string setting = "OptionCtrlShiftC " + std::to_string(mode & 3) + " \"" + Printable(value) + "\"";
    QVX_RULE(quorvex::HotKeyText(p.settings) == hotKeyText, "Windows Key-C exactly when OptionCtrlShiftC reads as False", setting);

    p.tray.NameHotKey();
    p.tray.Visible(true);
    QVX_RULE(p.trayPlatform.captions[quorvex::MenuItem::ShowCal] == u"Show Calendar\t" + hotKeyText,
             "the menu names the hotkey after a tab", setting);
    QVX_RULE(p.trayPlatform.shellCalls.size() == 1 && p.trayPlatform.shellCalls[0].message == quorvex::kNimAdd &&
                 (p.trayPlatform.shellCalls[0].record.uFlags & quorvex::kNifTip) != 0,
             "the icon is added once with its tip", setting);
    std::string listener = "Quorvex Quick Launch and hotkey listener (";
    for (const char16_t c : hotKeyText) listener += static_cast<char>(c);
    CheckRecordTip(p.trayPlatform.shellCalls[0].record, listener + ")", "the listener's tooltip");

    // Any tooltip, blanks trimmed, cut in the fake's code page (932's first lead bytes, or none).
    const std::size_t first = tip.find_first_not_of(u' ');
    const std::u16string trimmed =
        first == std::u16string::npos ? std::u16string() : tip.substr(first, tip.find_last_not_of(u' ') - first + 1);
    p.tray.ToolTip(tip);
    QVX_RULE(p.tray.ToolTip() == trimmed, "the tooltip is kept without its blanks", Printable(tip));
    const quorvex::fakes::ShellCall& modify = p.trayPlatform.shellCalls.back();
    QVX_RULE(p.trayPlatform.shellCalls.size() == 2 && modify.message == quorvex::kNimModify &&
                 modify.record.uFlags == quorvex::kNifTip,
             "a new tooltip on a shown icon is one modify of the tip", Printable(tip));
    const std::string ansi = p.trayPlatform.ToAnsi(trimmed);
    const std::string cut = quorvex::CutTipText(ansi, p.trayPlatform);
    const bool dbcs = p.trayPlatform.dbcs;
    CheckCut(ansi, cut, [dbcs](unsigned char b) { return dbcs && b >= 0x81 && b <= 0x9F; }, "the tooltip");
    CheckRecordTip(modify.record, cut, "the tooltip's record");

    // The cut alone, on any bytes, in each code page.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const CodePage page : {CodePage::SingleByte, CodePage::Japanese, CodePage::Chinese}) {
        CodePagePlatform platform(page);
        CheckCut(bytes, quorvex::CutTipText(bytes, platform), [page](unsigned char b) { return Leads(page, b); },
                 page == CodePage::SingleByte ? "single-byte" : page == CodePage::Japanese ? "932" : "936");
    }
    return 0;
}

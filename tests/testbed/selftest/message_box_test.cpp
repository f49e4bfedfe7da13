// Reading and answering a message box of another thread, as one of another process.
#include "check.h"
#include "message_box.h"

#include <future>
#include <thread>

using namespace quorvex::winebed;

namespace {

struct Case {
    const char* name;
    UINT style;
    std::vector<int> buttons;
    bool escape;      // answer with Escape, else press `press`
    int press;
    int expected;     // what MessageBox returns
};

}  // namespace

QVX_TEST(message_box_is_read_and_answered) {
    const Case cases[] = {
        {"yes/no, No pressed", MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, false, IDNO, IDNO},
        {"ok/cancel, OK pressed", MB_OKCANCEL, {IDOK, IDCANCEL}, false, IDOK, IDOK},
        {"ok/cancel, Escape", MB_OKCANCEL, {IDOK, IDCANCEL}, true, 0, IDCANCEL},
        {"ok only, OK pressed", MB_OK | MB_ICONINFORMATION, {IDOK}, false, IDOK, IDOK},
    };
    for (const auto& c : cases) {
        Note(c.name);
        const std::wstring caption = L"Testbed Box";
        const std::wstring text = L"Line one.\nLine two.";
        std::packaged_task<int()> show([&] { return MessageBoxW(nullptr, text.c_str(), caption.c_str(), c.style); });
        auto answer = show.get_future();
        std::thread thread(std::move(show));

        const auto box = WaitForMessageBox(caption);
        if (CHECK(box.has_value())) {
            CHECK_EQ(box->text, text);
            CHECK_EQ(box->pid, GetCurrentProcessId());
            CHECK_EQ(box->buttons.size(), c.buttons.size());
            for (int id : c.buttons) CHECK(box->Button(id) != nullptr);
            CHECK(!PressDialogButton(box->window, IDRETRY));  // no such button: nothing pressed
            if (c.escape)
                CHECK(SendEscapeTo(box->window));
            else
                CHECK(PressDialogButton(box->window, c.press));
        }
        const bool answered = answer.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        CHECK(answered);
        if (!answered && box) PostMessageW(box->window, WM_COMMAND, IDCANCEL, 0);
        thread.join();
        if (answered) CHECK_EQ(answer.get(), c.expected);
        CHECK(WaitUntil([&] { return !FindMessageBox(caption); }));
    }
}

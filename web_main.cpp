// The browser edition: installs the web backends and the calculator, and enters
// the run-time frame.
#include "calculator/main_sequence.h"
#include "platform/platform.h"
#include "platform/web/browser/page.h"
#include "platform/web/pc_keyboard.h"
#include "platform/web/web_backend.h"
#include "runtime/start_program.h"

int main() {
    // Static: the end road leaves from wherever it is.
    static BrowserPage page;
    const DisplayMode mode = BrowserPage::text_mode();
    static WebDisplay display(page, mode.columns, mode.rows);
    static PcKeyboard keyboard(page);
    static WebHost host(page, display, BrowserPage::no87());
    static WebSystem system;
    install_platform(&display, &keyboard, &host, &system);
    install_calculator();
    BrowserPage::running();
    start_program();
}

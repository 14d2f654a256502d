// The browser edition: installs the web backends and enters the run-time frame.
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
    install_platform(&display, &keyboard, &host);
    BrowserPage::running();
    start_program();
}

/*
 * Builds a dialog on the stack, hands it a null-terminated list of controls and pumps messages
 * until the user answers or the window goes away. Clicks arrive as command ids: 1 opens the web
 * page and leaves the dialog up, while 2 and 3 record an answer and close the window. Both entry
 * points block their caller and share the same window class and loop.
 */
#include "client/net/AlertShow.h"

#include "client/core/WebPage.h"
#include "client/net/AlertDlg.h"
#include "client/net/DnDlg.h"
#include "client/net/DnServices.h"

namespace {

constexpr uint32_t kFace = 0xFFECE9D8u;
constexpr uint32_t kText = 0xFF000000u;
constexpr uint32_t kLink = 0xFF003399u;
constexpr uint32_t kLinkHover = 0xFFFF3300u;
constexpr uint32_t kUrlChars = 260;

void (*s_openPage)(uint32_t) = nullptr;

class CAlertWindow final : public AlertDlg {
public:
    explicit CAlertWindow(uint32_t key) : AlertDlg(DnDlgText(52), 600, 200, 0), m_key(key) {}
    void OnCommand(uint32_t id) override {
        if (id == 1) {
            // The game window steps aside for the browser.
            DnServices& sv = DnServicesTable();
            // Each table entry is tested before its call, so the link also works when no device or
            // game window is available.
            if (sv.devExists != nullptr && sv.devExists() && sv.devGetWindow != nullptr)
                AlertWndMinimizeWindow(reinterpret_cast<uintptr_t>(sv.devGetWindow()));
            (s_openPage ? s_openPage : OsUrlOpen)(m_key);
        } else if (id == 2 || id == 3) {
            // Stored before the close, so the loop ends with the answer already set.
            answer = id;
            AlertWndClose(Window());
        }
    }
    uint32_t answer = 0;

private:
    uint32_t m_key;
};

uint32_t pRun(CAlertWindow& dlg) {
    // Ends on an answer, on the loss of this window, or when the pump reports no dialog left. In
    // the last two cases the answer is still 0.
    while (dlg.answer == 0 && dlg.HasWindow() && AlertWndPump(true)) {
    }
    return dlg.answer;
}

}  // namespace

void AlertSetOpenPage(void (*openPage)(uint32_t)) { s_openPage = openPage; }

void AlertShow(const char* message, uint32_t key) {
    char url[kUrlChars];
    OsUrlBuild(key, kUrlChars, url);
    CAlertWindow dlg(key);
    AlertCtl* controls[] = {
        new AlertCtlBox(0, {0, 0, 600, 200}, kFace),
        new AlertCtlText(0, {16, 16, 584, 128}, kText, ALERT_TEXT_WRAP, message),
        new AlertCtlButton(2, {262, 167, 338, 190}, kFace, kText, ALERT_CTL_DEFAULT, DnDlgText(55)),
        new AlertCtlLink(1, {16, 128, 584, 144}, kLink, kLinkHover, 0, url),
        nullptr,
    };
    dlg.AddControls(controls);
    pRun(dlg);
}

bool AlertAsk(const char* message, const char* question, uint32_t key) {
    char url[kUrlChars];
    OsUrlBuild(key, kUrlChars, url);
    CAlertWindow dlg(key);
    AlertCtl* controls[] = {
        new AlertCtlBox(0, {0, 0, 600, 200}, kFace),
        new AlertCtlText(0, {16, 16, 584, 96}, kText, ALERT_TEXT_WRAP, message),
        new AlertCtlText(0, {16, 128, 584, 144}, kText, ALERT_TEXT_WRAP, question),
        new AlertCtlButton(2, {220, 167, 296, 190}, kFace, kText, ALERT_CTL_DEFAULT, DnDlgText(53)),
        new AlertCtlButton(3, {304, 167, 380, 190}, kFace, kText, 0, DnDlgText(54)),
        new AlertCtlLink(1, {16, 96, 584, 128}, kLink, kLinkHover, 0, url),
        nullptr,
    };
    dlg.AddControls(controls);
    // Only id 2 counts as consent; 3 and the 0 of a window closed unanswered both give false.
    return pRun(dlg) == 2;
}

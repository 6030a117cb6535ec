// The auto clicker page from the user's side: runs the program's own start-up in this process on a
// fresh simulated machine with a game in front and drives the real window by clicks and keys. A
// refused hot key shows why and keeps the old one; Ctrl + X is taken; the button arms the
// service, the hot key starts and stops the clicking on the simulated desktop, the button
// disarms it; a fixed point and a sequence are captured from the cursor after the countdown; a
// profile is saved, loaded and deleted; the reset brings the defaults back; a game running as
// administrator stops the clicking and the page offers the restart, which switches the clicker
// off and keeps page 11 to return to. Any QML warning fails the test. With
// PACEFIRE_SCREENSHOT_DIR set, it saves screenshots.

#include "features/core/Backend.h"
#include "features/input/AutoClicker.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcesses.h"
#include "tests/support/PageDriver.h"
#include "tests/support/ProgramDriver.h"

#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

namespace {

constexpr quint32 kKeyX = 0x58;
constexpr quint32 kF6 = 0x75;

struct Drive
{
    ProgramDriver driver;
    PageDriver page{driver, QStringLiteral("autoClickerRoot"), QStringLiteral("acScroll")};
    QSet<QString> done;
    quint32 gamePid = 0;
};

platform::sim::SimDesktop &desktop()
{
    return ProgramDriver::machine().simDesktop();
}

AutoClicker *clicker(Drive &d)
{
    return d.driver.contextObject<AutoClicker>("autoClicker");
}

QVariant config(Drive &d, const char *key)
{
    return clicker(d)->config().value(QLatin1String(key));
}

QString state(Drive &d)
{
    return clicker(d)->status().value(QStringLiteral("state")).toString();
}

// Does the action once, the first time it succeeds, and answers whether it has been done.
bool once(Drive &d, const QString &tag, const std::function<bool()> &action)
{
    if (d.done.contains(tag))
        return true;
    if (!action())
        return false;
    d.done.insert(tag);
    return true;
}

bool clickOnce(Drive &d, const QString &tag, const QString &name)
{
    return once(d, tag, [&d, name] { return d.page.clickNamed(name); });
}

// An option of a selector.
bool pickOnce(Drive &d, const QString &tag, const QString &selector, const QString &value)
{
    return once(d, tag, [&d, selector, value] {
        QQuickItem *seg = d.page.named(selector);
        return seg && d.page.click(ProgramDriver::findItem(seg, QStringLiteral("seg_") + value));
    });
}

void tapHotkey(quint32 vk, quint32 modifiers)
{
    desktop().pressKey(vk, modifiers);
    desktop().releaseKey(vk);
}

QStringList pointRows(Drive &d)
{
    QStringList rows;
    for (int i = 0; i < 20; ++i) {
        QQuickItem *row = d.page.named(QStringLiteral("acPointRow%1").arg(i));
        if (!row)
            break;
        rows << ProgramDriver::textOf(ProgramDriver::findItem(row, QStringLiteral("acPointText")));
    }
    return rows;
}

void addSteps(Drive &d)
{
    ProgramDriver &driver = d.driver;
    driver.addStartupSteps();
    driver.addStep(QStringLiteral("a game in front, the auto clicker page shown and off"), [&d] {
        Backend *backend = d.driver.backend();
        if (!backend || !clicker(d))
            return false;
        if (d.driver.firstPoll()) {
            backend->setAppLanguage(QStringLiteral("en"));
            d.gamePid = ProgramDriver::machine().simProcesses().startProcess(QStringLiteral("C:\\Games\\game.exe"));
            desktop().setForegroundWindow(desktop().addWindow(
                {0, d.gamePid, true, false, {0, 0, 1920, 1080}, 0, false, QStringLiteral("GameWindow"), 0}));
            desktop().moveCursor({960, 540});
            d.driver.window()->setProperty("selectedPage", 11);
        }
        if (!ProgramDriver::shown(d.page.root()) || d.page.textOf(QStringLiteral("acStatusText")) != QLatin1String("Off"))
            return false;
        if (clicker(d)->armed())
            d.driver.fail(QStringLiteral("the auto clicker is on after the start"));
        d.driver.shoot(QStringLiteral("autoclicker-01-off"));
        return true;
    });

    driver.addStep(QStringLiteral("F12 over the capture box is refused with its reason; F6 stays"), [&d] {
        if (!clickOnce(d, QStringLiteral("change"), QStringLiteral("acChangeHotkey")))
            return d.driver.waitingFor(QStringLiteral("the Change button to click"));
        QQuickItem *box = d.page.named(QStringLiteral("acCaptureBox"));
        if (!ProgramDriver::shown(box) || !d.driver.steady(box))
            return d.driver.waitingFor(QStringLiteral("the capture box shown and settled"));
        // On a busy X display the window can lose its activation, and with it the box its focus:
        // the user clicks the window again.
        if (!box->hasActiveFocus()) {
            d.driver.window()->requestActivate();
            box->forceActiveFocus();
            return d.driver.waitingFor(QStringLiteral("the capture box's focus (window active: %1)").arg(d.driver.window()->isActive()));
        }
        once(d, QStringLiteral("F12"), [&d] {
            QTest::keyClick(d.driver.window(), Qt::Key_F12);
            return true;
        });
        if (const QString error = d.page.textOf(QStringLiteral("acHotkeyError"));
            error != QLatin1String("Windows reserves F12, pick another key."))
            return d.driver.waitingFor(QStringLiteral("the refusal; the error line reads \"%1\"").arg(error));
        if (!ProgramDriver::shown(box) || d.page.textOf(QStringLiteral("acHotkeyLabel")) != QLatin1String("F6")
            || config(d, "hotkeyVk").toInt() != int(kF6))
            d.driver.fail(QStringLiteral("a refused key closed the box or changed the hot key"));
        d.driver.shoot(QStringLiteral("autoclicker-02-refused-key"));
        return true;
    });
    driver.addStep(QStringLiteral("Ctrl + X is taken and closes the box"), [&d] {
        once(d, QStringLiteral("ctrlX"), [&d] {
            QTest::keyClick(d.driver.window(), Qt::Key_X, Qt::ControlModifier);
            return true;
        });
        return d.page.textOf(QStringLiteral("acHotkeyLabel")) == QLatin1String("Ctrl + X")
            && !ProgramDriver::shown(d.page.named(QStringLiteral("acCaptureBox")));
    });

    driver.addStep(QStringLiteral("the button arms the service, which holds the hot key"), [&d] {
        if (!clickOnce(d, QStringLiteral("arm"), QStringLiteral("acArmButton")))
            return false;
        if (!clicker(d)->armed() || d.page.textOf(QStringLiteral("acStatusText")) != QLatin1String("Ready, press Ctrl + X"))
            return false;
        const auto hotkeys = desktop().registeredHotkeys();
        return hotkeys.size() == 1 && hotkeys.first().virtualKey == kKeyX;
    });
    driver.addStep(QStringLiteral("the hot key starts the clicking"), [&d] {
        once(d, QStringLiteral("start"), [] {
            desktop().clearSyntheticInput();
            tapHotkey(kKeyX, platform::HotkeyModifier::Control);
            return true;
        });
        if (state(d) != QLatin1String("running") || desktop().syntheticInputCount() < 4
            || d.page.textOf(QStringLiteral("acStatusText")) != QLatin1String("Clicking"))
            return false;
        d.driver.shoot(QStringLiteral("autoclicker-03-clicking"));
        return true;
    });
    driver.addStep(QStringLiteral("the hot key stops it again"), [&d] {
        once(d, QStringLiteral("stop"), [] {
            tapHotkey(kKeyX, platform::HotkeyModifier::Control);
            return true;
        });
        return state(d) == QLatin1String("armed")
            && d.page.textOf(QStringLiteral("acHint")) == QLatin1String("Press Ctrl + X in your game to start and stop clicking.");
    });
    driver.addStep(QStringLiteral("the button disarms the service and frees the hot key"), [&d] {
        if (!clickOnce(d, QStringLiteral("disarm"), QStringLiteral("acArmButton")))
            return false;
        return !clicker(d)->armed() && desktop().registeredHotkeys().isEmpty()
            && d.page.textOf(QStringLiteral("acArmButton")) == QLatin1String("Turn on AutoClicker");
    });

    driver.addStep(QStringLiteral("a fixed point is taken from the cursor after the countdown"), [&d] {
        if (!pickOnce(d, QStringLiteral("fixed"), QStringLiteral("acPosition"), QStringLiteral("fixed")))
            return false;
        if (d.page.textOf(QStringLiteral("acFixedPoint")) == QLatin1String("not picked"))
            once(d, QStringLiteral("cursor1"), [] {
                desktop().moveCursor({1200, 700});
                return true;
            });
        if (!clickOnce(d, QStringLiteral("pickFixed"), QStringLiteral("acPickFixed")))
            return false;
        if (ProgramDriver::shown(d.page.named(QStringLiteral("acCaptureNote")))) {
            once(d, QStringLiteral("countdownShot"), [&d] {
                if (!d.page.textOf(QStringLiteral("acPickFixed")).startsWith(QStringLiteral("Move the cursor")))
                    d.driver.fail(QStringLiteral("the pick button does not count down"));
                d.driver.shoot(QStringLiteral("autoclicker-04-countdown"));
                return true;
            });
        }
        return config(d, "hasFixedPoint").toBool() && d.page.textOf(QStringLiteral("acFixedPoint")) == QLatin1String("1200, 700")
            && d.page.named(QStringLiteral("acPickFixed"))->isEnabled();
    });
    driver.addStep(QStringLiteral("a sequence of two points, then the first removed"), [&d] {
        if (!pickOnce(d, QStringLiteral("sequence"), QStringLiteral("acPosition"), QStringLiteral("sequence")))
            return false;
        if (!once(d, QStringLiteral("add1"), [&d] {
                desktop().moveCursor({100, 200});
                return d.page.click(d.page.named(QStringLiteral("acAddPoint")));
            }))
            return false;
        if (pointRows(d).size() < 1)
            return false;
        if (!once(d, QStringLiteral("add2"), [&d] {
                desktop().moveCursor({300, 400});
                return d.page.click(d.page.named(QStringLiteral("acAddPoint")));
            }))
            return false;
        if (pointRows(d) != QStringList{QStringLiteral("100, 200"), QStringLiteral("300, 400")})
            return false;
        once(d, QStringLiteral("sequenceShot"), [&d] {
            d.driver.shoot(QStringLiteral("autoclicker-05-sequence"));
            return true;
        });
        if (!clickOnce(d, QStringLiteral("remove"), QStringLiteral("acRemovePoint0")))
            return false;
        return pointRows(d) == QStringList{QStringLiteral("300, 400")};
    });

    driver.addStep(QStringLiteral("a profile is saved with 10 clicks per second"), [&d] {
        if (!pickOnce(d, QStringLiteral("cursor"), QStringLiteral("acPosition"), QStringLiteral("cursor")))
            return false;
        QQuickItem *name = d.page.named(QStringLiteral("acProfileName"));
        once(d, QStringLiteral("typeName"), [&d, name] {
            d.page.scrollTo(name);
            name->forceActiveFocus();
            for (const char c : QByteArrayLiteral("  Mine   craft "))
                QTest::keyClick(d.driver.window(), c);
            return true;
        });
        if (!clickOnce(d, QStringLiteral("save"), QStringLiteral("acSaveProfile")))
            return false;
        return clicker(d)->profiles() == QStringList{QStringLiteral("Mine craft")} && ProgramDriver::textOf(name).isEmpty()
            && ProgramDriver::shown(d.page.named(QStringLiteral("acProfile_Mine craft")));
    });
    driver.addStep(QStringLiteral("a preset changes the rate; loading the profile brings 10 back"), [&d] {
        if (!clickOnce(d, QStringLiteral("preset"), QStringLiteral("acPreset3")))
            return false;
        if (config(d, "cps").toDouble() != 20 || d.page.textOf(QStringLiteral("acCps")) != QLatin1String("20"))
            return false;
        if (!once(d, QStringLiteral("load"), [&d] {
                QQuickItem *chip = d.page.named(QStringLiteral("acProfile_Mine craft"));
                return chip && d.page.click(ProgramDriver::findItem(chip, QStringLiteral("acProfileLoadName")));
            }))
            return false;
        return config(d, "cps").toDouble() == 10 && d.page.textOf(QStringLiteral("acCps")) == QLatin1String("10");
    });
    driver.addStep(QStringLiteral("the profile is deleted"), [&d] {
        if (!once(d, QStringLiteral("delete"), [&d] {
                QQuickItem *chip = d.page.named(QStringLiteral("acProfile_Mine craft"));
                return chip && d.page.click(ProgramDriver::findItem(chip, QStringLiteral("acProfileDelete")));
            }))
            return false;
        return clicker(d)->profiles().isEmpty() && !ProgramDriver::shown(d.page.named(QStringLiteral("acProfiles")));
    });

    driver.addStep(QStringLiteral("the reset brings the defaults back"), [&d] {
        if (!pickOnce(d, QStringLiteral("right"), QStringLiteral("acButton"), QStringLiteral("right")))
            return false;
        if (config(d, "button").toString() != QLatin1String("right"))
            return false;
        if (!clickOnce(d, QStringLiteral("reset"), QStringLiteral("acReset")))
            return false;
        return config(d, "button").toString() == QLatin1String("left")
            && d.page.textOf(QStringLiteral("acHotkeyLabel")) == QLatin1String("F6")
            && config(d, "position").toString() == QLatin1String("cursor") && config(d, "points").toList().isEmpty()
            && d.page.textOf(QStringLiteral("acCps")) == QLatin1String("10");
    });

    driver.addStep(QStringLiteral("a game running as administrator stops the clicking; the page offers the restart"), [&d] {
        once(d, QStringLiteral("elevate"), [&d] {
            desktop().setProcessElevated(d.gamePid, true);
            // The user will say no to the elevation prompt, so the program goes on running.
            ProgramDriver::machine().updateMachineFile([](QJsonObject &m) {
                QJsonObject session = m.value(QStringLiteral("session")).toObject();
                session.insert(QStringLiteral("elevationPrompt"), QStringLiteral("decline"));
                m.insert(QStringLiteral("session"), session);
                return true;
            });
            return true;
        });
        if (!clickOnce(d, QStringLiteral("arm2"), QStringLiteral("acArmButton")))
            return false;
        if (!clicker(d)->armed())
            return false;
        once(d, QStringLiteral("press"), [] {
            tapHotkey(kF6, 0);
            return true;
        });
        if (clicker(d)->status().value(QStringLiteral("stopReason")).toString() != QLatin1String("elevated"))
            return false;
        QQuickItem *box = d.page.named(QStringLiteral("acRestartBox"));
        if (!ProgramDriver::shown(box) || !d.driver.steady(box))
            return false;
        d.page.scrollTo(d.page.named(QStringLiteral("acStatusText")));
        d.driver.shoot(QStringLiteral("autoclicker-06-elevated"));
        return true;
    });
    driver.addStep(QStringLiteral("the restart switches the clicker off and keeps page 11 to return to"), [&d] {
        if (!clickOnce(d, QStringLiteral("restart"), QStringLiteral("acRestartAdmin")))
            return false;
        return !clicker(d)->armed() && d.driver.backend()->settings().value(QStringLiteral("returnPage")).toInt() == 11;
    });

    driver.addStep(QStringLiteral("the page in Polish"), [&d] {
        if (d.driver.firstPoll()) {
            d.driver.backend()->setAppLanguage(QStringLiteral("pl"));
            clicker(d)->setHotkeyMouse(Qt::BackButton);
        }
        if (d.page.textOf(QStringLiteral("acHotkeyLabel")) != QLatin1String("Mysz 4")
            || d.page.textOf(QStringLiteral("acStatusText")) != QStringLiteral("Wyłączony"))
            return false;
        d.page.scrollTo(d.page.named(QStringLiteral("acStatusText")));
        d.driver.shoot(QStringLiteral("autoclicker-07-polish"));
        return true;
    });
}

} // namespace

int main(int, char **argv)
{
    return ProgramDriver::drive<Drive>(argv[0], addSteps,
                                       "PASS: the auto clicker is armed, clicked by hot key, disarmed, given points and "
                                       "profiles, reset, and offers the restart for a game running as administrator");
}

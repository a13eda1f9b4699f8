/*
 * Times each NC command of a document window's menus on large programs and checks that it did its
 * work. MenuCommandTimes starts an offscreen QApplication, shows an MDIMain with one frmNotePad
 * document, and finds each command's QAction by object name. Every round it reloads the input file
 * that command needs, has Answer script the command's dialog, and triggers the action between two
 * readings of the clock and of getrusage. The samples are then reduced to a median, fastest and
 * slowest per command, and the document and its factory are released before returning.
 */
#include "FrameBench.h"

#include "document/frmNotePad.h"
#include "nc/frmChangeValue.h"
#include "nc/frmShiftAddress.h"
#include "nc/frmSwitchXYZ.h"
#include "platform/codemax/CodeMax.h"
#include "platform/forms/ScriptedAnswers.h"
#include "shell/DocumentTable.h"
#include "shell/MDIMain.h"
#include "shell/MIni.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include <sys/resource.h>

namespace {

// The cpu field adds user and system time; faults adds minor and major page faults.
struct Usage {
    double cpu = 0;  // seconds, user and system
    long faults = 0;
};

// Only the difference of two calls means anything: it is what the whole process spent between
// them.
Usage ProcessUsage()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // A timeval of 2 s and 500000 us gives 2.5.
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_minflt + usage.ru_majflt};
}

// The copy is sorted, not the caller's vector; for an even count the upper middle is taken, so {1,
// 2, 3, 4} gives 3.
template <typename T>
T Median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Answers the command's dialog as a user would: the end-of-block text, X and Y exchanged,
// "X1" changed to "X2", X shifted by 1.5 and Z by -0.25.
void Answer(platform::ScriptedAnswers& answers, const QString& item)
{
    // The tests are independent; any other item gets no scripted answers.
    if (item == QLatin1String("mnuEndOFBlocks"))
        answers.answerInputBox(QStringLiteral(";"));
    if (item == QLatin1String("mnuSwitch"))
        answers.scriptModal([](QDialog& dialog) {
            // The cast holds only because the mnuSwitch command's dialog is a frmSwitchXYZ.
            auto& form = static_cast<frmSwitchXYZ&>(dialog);
            form.optX[1]->click();
            form.optY[0]->click();
            // The radio buttons are set before the button is clicked, since the click acts on
            // them.
            form.cmdSwitch[0]->click();
        });
    if (item == QLatin1String("mnuChangeMain"))
        answers.scriptModal([](QDialog& dialog) {
            auto& form = static_cast<frmChangeValue&>(dialog);
            form.txtFind->setText(QStringLiteral("X1"));
            form.txtChange->setText(QStringLiteral("X2"));
            form.cmdChange[0]->click();
        });
    if (item == QLatin1String("mnuShiftAddress"))
        answers.scriptModal([](QDialog& dialog) {
            auto& form = static_cast<frmShiftAddress&>(dialog);
            form.txtVX->setText(QStringLiteral("1.5"));
            form.txtVZ->setText(QStringLiteral("-0.25"));
            form.cmdBut[0]->click();
        });
}

}  // namespace

std::vector<MenuCommandTime> MenuCommandTimes(const BenchPrograms& programs, int runs, const std::string& only)
{
    // Never on the user's desktop.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps a reference to argc, so argc must outlive app; both live until the
    // function returns.
    int argc = 1;
    char name[] = "nc_bench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    NumPopup = 0;
    CreateDocumentForm = [] { return std::make_unique<frmNotePad>(); };
    MDIMain main;
    main.show();
    NewDocument();
    auto* window = qobject_cast<frmNotePad*>(ActiveDocumentForm());
    // An empty result is what MenuFigures reports as the document window not being made.
    if (window == nullptr)
        return {};
    platform::CodeMax& text = *window->Text1();

    const char* const items[] = {"mnuInsertNumbers", "mnuRemoveBlockNumbers", "RemoveZeros",     "mnuSpaceInsert",
                                 "mnuSpaceRemove",   "mnuRemoveBlankLines",   "mnuG91",          "mnuG90",
                                 "mnuBlockSkips",    "mnuComment",            "mnuEndOFBlocks",  "mnuDelBlockSkips",
                                 "mnuDelComments",   "mnuDelEndBlocks",       "mnuSwitch",       "mnuChangeMain",
                                 "mnuShiftAddress",  "mnuSyntax"};
    struct Command {
        const char* item;
        QAction* action;
        std::vector<double> seconds;
        std::vector<double> cpu;
        std::vector<long> faults;
        bool worked = true;
    };
    std::vector<Command> commands;
    // Items without a matching action are dropped, as is every item but `only` when it is given.
    for (const char* item : items)
        if (QAction* action = window->findChild<QAction*>(QLatin1String(item)); action && (only.empty() || only == item))
            commands.push_back(Command{item, action, {}, {}, {}});
    for (int round = 0; round < runs; ++round) {
        for (Command& command : commands) {
            const std::string name = command.item;
            // Each command gets a file on which it has work to do: mnuG90 needs G91 blocks,
            // mnuSpaceInsert a program without blanks, and the three removals numbered, marked
            // lines.
            const std::string& file = name == "mnuG90"                ? programs.withG91
                                      : name == "mnuSpaceInsert"      ? programs.packed
                                      : name == "RemoveZeros" || name == "mnuDelBlockSkips" ||
                                              name == "mnuDelEndBlocks"
                                          ? programs.marked
                                          : programs.plain;
            // Each run reloads the file, so every command starts from the same text; processEvents
            // lets the load settle before timing.
            text.OpenFile(QString::fromStdString(file));
            QApplication::processEvents();
            // A fresh set of answers per run; it must be in place before trigger, because the
            // dialog opens inside it.
            platform::ScriptedAnswers answers;
            Answer(answers, QString::fromLatin1(command.item));
            // Only the trigger lies between the readings, so the file load is not timed.
            const Usage before = ProcessUsage();
            const auto start = std::chrono::steady_clock::now();
            command.action->trigger();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            const Usage after = ProcessUsage();
            command.seconds.push_back(took.count());
            command.cpu.push_back(after.cpu - before.cpu);
            command.faults.push_back(after.faults - before.faults);
            // Every command changes this program, but the check, which reports it clean.
            const bool reported = answers.msgBoxes().size() == 1 &&
                                  answers.msgBoxes()[0].prompt == QLatin1String("No syntax errors found.");
            // The check must show exactly one message box with that prompt; any other command must
            // leave an undo step and show none.
            const bool worked = name == "mnuSyntax" ? reported : text.CanUndo() && answers.msgBoxes().empty();
            // One failed round marks the command as not worked for good.
            command.worked = command.worked && worked;
        }
    }
    std::vector<MenuCommandTime> times;
    for (Command& command : commands) {
        MenuCommandTime time;
        time.item = command.action->text().remove(QLatin1Char('&')).toStdString();
        time.worked = command.worked;
        // With three runs sorted to {0.4, 0.5, 0.9}, the median is 0.5, the fastest 0.4 and the
        // slowest 0.9.
        std::sort(command.seconds.begin(), command.seconds.end());
        time.median = command.seconds[command.seconds.size() / 2];
        time.fastest = command.seconds.front();
        time.slowest = command.seconds.back();
        time.cpuMedian = Median(command.cpu);
        time.faultsMedian = Median(command.faults);
        times.push_back(time);
    }
    // The document is unloaded and the factory cleared while app still exists.
    UnloadDocument(*window, vbFormCode, false);
    CreateDocumentForm = nullptr;
    return times;
}

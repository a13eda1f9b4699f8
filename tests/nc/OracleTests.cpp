// Shift Address, both conversions and the statistics against LinuxCNC's own interpreter: generated
// RS274/NGC programs run through rs274 as written and after each command, and the machine
// position of every motion is compared (see OracleCheck.h). TALVEX_ORACLE_PROGRAMS sets how many
// programs are generated (more than CI's count on demand), TALVEX_ORACLE_SEED where their seeds
// start, TALVEX_ORACLE_SHRINK how many classes of fault a failure shows shrunk to a minimal program.

#include "NgcGenerator.h"
#include "OracleCheck.h"
#include "Rs274.h"

#include <QFile>
#include <QTest>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/TestRegistry.h"

using namespace oracle;

namespace {

// Enough programs to reach every case of the generator several times within CI's minute.
constexpr int ProgramsInCi = 160;
constexpr int ReachedAtLeast = 3;

int EnvironmentNumber(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

NgcProgram Written(const char* text, std::initializer_list<std::pair<int, unsigned>> flags = {})
{
    NgcProgram program;
    const std::string all(text);
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        program.lines.push_back(all.substr(start, end - start));
        program.flags.push_back(0);
        start = end + 1;
    }
    for (const auto& [line, flag] : flags)
        program.flags[static_cast<std::size_t>(line) - 1] |= flag;
    return program;
}

// Each class of fault (the command, what went wrong, what opens the first open line) with how
// often it showed; the first `shrunk` classes with a minimal program, the rest by their seed.
QString Report(const std::vector<Finding>& findings, int budget, int shrunk)
{
    std::map<std::tuple<int, std::string, std::string>, std::pair<const Finding*, int>> classes;
    for (const Finding& f : findings) {
        auto& entry = classes[{static_cast<int>(f.command), f.kind, f.cause}];
        if (!entry.first)
            entry.first = &f;
        ++entry.second;
    }
    QString text;
    std::set<std::string> shown;
    for (const auto& [key, entry] : classes) {
        const Finding& f = *entry.first;
        if (shrunk-- <= 0) {
            text += QStringLiteral("\n[%1 programs] %2: %3; first open line: %4 (seed %5)")
                        .arg(entry.second)
                        .arg(QString::fromLatin1(CommandName(f.command)), QString::fromStdString(f.kind),
                             QString::fromStdString(f.cause))
                        .arg(f.program.seed);
            continue;
        }
        const Finding small = Shrink(f, budget);
        const std::string description = small.Describe();
        if (!shown.insert(description).second)
            continue;
        text += QStringLiteral("\n[%1 programs] ").arg(entry.second) + QString::fromStdString(description);
    }
    return text;
}

}  // namespace

class OracleTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (Rs274Path().isEmpty())
            QSKIP("LinuxCNC's rs274 is not installed (Debian package linuxcnc-uspace; scripts/setup.sh installs it)");
    }

    // The oracle itself: the frame rs274 prints in, turned into machine positions, on a program
    // whose positions are worked out by hand.
    void machinePositionsOfRs274()
    {
        const NgcProgram program = Written("G21 G90 G54 G17 G92.1 F100\n"
                                           "G10 L2 P1 X100 Y200 Z300\n"
                                           "G0 X10 Y20 Z30\n"
                                           "G92 X0\n"
                                           "G0 X5\n"
                                           "G20\n"
                                           "G0 X1\n"
                                           "G53 G0 Z1\n"
                                           "M2\n");
        const std::vector<Trace> traces = RunRs274({program.Text()}, FirstSetting());
        const Trace& trace = traces.front();
        QVERIFY2(trace.ok(), qPrintable(trace.error));
        QCOMPARE(trace.motions.size(), std::size_t(4));
        QCOMPARE(trace.motions[0].line, 3);
        QCOMPARE(trace.motions[0].machine[0], 110.0);
        QCOMPARE(trace.motions[0].machine[2], 330.0);
        // G92 X0 at 110: X5 is 115 on the machine.
        QCOMPARE(trace.motions[1].machine[0], 115.0);
        // In inches: X1 is 25.4 mm past the G92 origin.
        QVERIFY(trace.motions[2].inches);
        QVERIFY(qAbs(trace.motions[2].machine[0] - 135.4) < 1e-3);
        // G53: machine coordinates.
        QVERIFY(qAbs(trace.motions[3].machine[2] - 25.4) < 1e-3);
        QCOMPARE(trace.probes.back().line, 8);
    }

    // The faults the commands were found with, each as a small program rs274 reads, through the
    // same comparison: the commands ask or refuse, naming an open line, or rs274 finds every
    // position where the original put it.
    void knownFaults_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<unsigned>("line4");  // the generator's flags for the lines after the head
        QTest::addColumn<unsigned>("line5");
        // The head as generated programs have it: set-up, start block, distance mode (which the
        // user turns over after a conversion).
        const QString head = QStringLiteral("G21 G54 G17 G40 G80 G94 F300\nG90 G0 X10 Y0 Z10\nG90\n");
        const auto row = [&head](const char* name, const char* body, unsigned line4 = 0, unsigned line5 = 0) {
            QTest::newRow(name) << head + QString::fromLatin1(body) << line4 << line5;
        };
        row("units change after a position", "G20\nG0 X1\nM2\n", UnitsChange);
        row("G28 without axis words, then a position", "G28\nG0 X20\nM2\n");
        row("G28 without axis words, then a move", "G28\nG91 G0 X5\nM2\n");
        row("G30 with an axis word, then a move", "G91 G30 X0\nG0 X5\nM2\n");
        row("L repeats of a cycle", "G91 G81 X10 Z-5 R-2 L3\nG80\nG0 X5\nM2\n", Repeat);
        row("polar bolt circle", "G91 G81 R.1 Z-.5 ^60 L6\nG80\nM2\n", Polar | Repeat);
        row("polar position", "G0 @5 ^30\nG0 X1\nM2\n", Polar);
        row("numbered parameter", "#1 = 3\nG0 X[#1 + 2]\nM2\n", 0, NotANumber);
        row("named parameter", "#<depth> = -2\nG1 Z#<depth>\nM2\n", 0, NotANumber);
        row("G10 L2 P1 on the system in force", "G10 L2 P1 X5\nG91 G0 X1\nM2\n");
        row("G10 L2 P0", "G10 L2 P0 X5\nG0 X1\nM2\n");
        row("G10 L20 P1 under G55", "G55 G0 X10\nG10 L20 P1 X0\nG0 X1\nM2\n");
        row("G10 L20 P1, then another system", "G10 L20 P1 Y-80.766\nG59.1 G1 Y-80.728\nG54 G1 Y-70\nM2\n");
        row("G10 L20 P7, then that system", "G10 L20 P7 Y-80.766\nG59.1 G1 Y-80.728\nG54 G1 Y-70\nM2\n");
        row("G10 L2 P2 while G54 is in force", "G10 L2 P2 X5\nG0 X1\nG91 G0 X1\nM2\n");
        row("A words", "G0 X1 A90\nG1 X2 A180\nM2\n", OtherAxis, OtherAxis);
        row("block delete, then moves", "/G0 X20\nG91 G0 X5\nM2\n");
        row("G98 with R above the initial level", "G98 G81 X5 R12 Z5\nG80\nG91 G0 Z1\nM2\n", ReturnAboveInitial);
        row("G98 with R below the initial level", "G98 G81 X5 R2 Z-5\nG80\nG91 G0 Z1\nM2\n");
        row("a cycle under G18", "G18 G98 G81 X5 Z5 R5 Y-1\nX7\nG80\nG17\nM2\n", Dialect);
        row("G53, then a move", "G53 G0 Z0\nG91 G0 Z-5\nM2\n");
        row("G92 after a move", "G0 X20\nG92 X0\nG0 X5\nG91 G0 X1\nM2\n");
        row("G52 local offset", "G52 X5\nG0 X1\nG52 X0\nG0 X1\nM2\n");
        row("G92.1 after G92", "G92 X0\nG0 X5\nG92.1\nG0 X5\nM2\n");
        row("G92.3 after G92", "G92 X0\nG92.3\nG0 X5\nG91 G0 X1\nM2\n", 0, SavedOffsets);
        row("G52 after a G92 that carries the shift",
            "G91\nG92 Z-9.948\nG90 G53 G0 X-43.329 Z102.419\nG52 X8.236 Y114.978 Z53.506\nG99 G89 X75.906 "
            "R-98.713 Z-101.513 P0.5\nX55.64 Y-34.864\nX1.2024\nM2\n");
        row("G92 after a position in a frame that carries the shift", "G92 X0\nG53 G0 X0\nG0 X5\nG92 X0\nG0 X1\nM2\n");
        row("an arc from a point set after G53",
            "G53 G1 Y65.801\nG92 X62.601 Y-63.185 Z-100.359\nG91.1 G19 G2 Y-64.885 Z-98.259 J.2 K1.9\nM2\n");
        row("G73 under G18 without P", "G18 G98 G73 Z54.432 R76.259 Y73.559 Q3\nM30\n",
            CycleRun | Dialect | ReturnAboveInitial);
        row("L repeats of a cycle under G18",
            "G91 G91.1 G18 G3 X3.7 Z.7 I1.5 K2.2\nG18 G98 G81 X0.6481 Z2.2671 R1.2 Y-2.4 L4\nM30\n", 0,
            CycleRun | Dialect | Repeat);
        row("arcs under G90.1", "G90.1 G2 X20 Y0 I15 J0\nG91.1 G18 G3 X10 Z10 I-5 K0\nM2\n");
    }

    void knownFaults()
    {
        QFETCH(QString, program);
        QFETCH(unsigned, line4);
        QFETCH(unsigned, line5);
        NgcProgram written = Written(program.toLatin1().constData(), {{2, StartBlock}});
        written.flags[3] |= line4;
        written.flags[4] |= line5;
        const std::vector<Finding> findings = CheckPrograms({written});
        QString text;
        for (const Finding& f : findings)
            text += QString::fromStdString(f.Describe()) + QLatin1Char('\n');
        QVERIFY2(findings.empty(), qPrintable(text));
    }

    // One program from a file (TALVEX_ORACLE_FILE), every command against rs274: for looking
    // into a finding. Lines may carry the generator's flags as a trailing comment "(flags N)".
    void programFromFile()
    {
        const QString path = qEnvironmentVariable("TALVEX_ORACLE_FILE");
        if (path.isEmpty())
            QSKIP("TALVEX_ORACLE_FILE names no program");
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        NgcProgram program = Written(file.readAll().toStdString().c_str());
        for (std::size_t i = 0; i < program.lines.size(); ++i) {
            std::string& line = program.lines[i];
            const std::size_t at = line.find(" (flags ");
            if (at != std::string::npos) {
                program.flags[i] = static_cast<unsigned>(std::stoul(line.substr(at + 8)));
                line.erase(at);
            }
        }
        const std::vector<Finding> findings = CheckPrograms({program});
        QString text;
        for (const Finding& f : findings)
            text += QString::fromStdString(f.Describe()) + QLatin1Char('\n');
        if (!findings.empty())
            QFAIL(qPrintable(text));
    }

    // The generated programs as written, and after each command, against rs274.
    void generatedProgramsMatchRs274()
    {
        const int count = EnvironmentNumber("TALVEX_ORACLE_PROGRAMS", ProgramsInCi);
        const int firstSeed = EnvironmentNumber("TALVEX_ORACLE_SEED", 1);
        std::vector<NgcProgram> programs;
        std::map<std::string, int> reached;
        for (int i = 0; i < count; ++i) {
            programs.push_back(GenerateNgc(static_cast<std::uint32_t>(firstSeed + i)));
            for (const auto& [name, times] : programs.back().coverage)
                reached[name] += times;
        }
        QStringList seldom;
        for (const std::string& name : GeneratorCases()) {
            if (reached[name] < ReachedAtLeast)
                seldom << QStringLiteral("%1 (%2)").arg(QString::fromStdString(name)).arg(reached[name]);
        }
        if (count >= ProgramsInCi)
            QVERIFY2(seldom.isEmpty(), qPrintable(QStringLiteral("cases reached too seldom: ") + seldom.join(", ")));

        const std::vector<Finding> findings = CheckPrograms(programs);
        std::vector<Finding> generatorFaults;
        std::vector<Finding> commandFaults;
        for (const Finding& f : findings)
            (f.kind.rfind("rs274 rejects the generated", 0) == 0 ? generatorFaults : commandFaults).push_back(f);
        if (!generatorFaults.empty())
            QFAIL(qPrintable(QStringLiteral("rs274 rejects %1 generated programs; the first:\n").arg(generatorFaults.size()) +
                             QString::fromStdString(generatorFaults.front().Describe())));
        if (!commandFaults.empty())
            QFAIL(qPrintable(QStringLiteral("%1 of %2 program runs differ from rs274:").arg(commandFaults.size()).arg(count) +
                             Report(commandFaults, 24, EnvironmentNumber("TALVEX_ORACLE_SHRINK", 8))));
    }
};

REGISTER_TEST(OracleTests);

#include "OracleTests.moc"

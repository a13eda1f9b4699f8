// Shift Address, both conversions and the statistics against LinuxCNC's own interpreter: generated
// RS274/NGC programs run through rs274 as written and after each command, and the machine
// position of every motion is compared (see OracleCheck.h). TALVEX_ORACLE_PROGRAMS sets how many
// programs are generated (more than CI's count on demand), TALVEX_ORACLE_SEED where their seeds
// start.

#include "NgcGenerator.h"
#include "OracleCheck.h"
#include "Rs274.h"

#include <QTest>

#include <map>
#include <set>
#include <string>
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

// Each class of fault once, shrunk, with how often it showed.
QString Report(const std::vector<Finding>& findings, int budget)
{
    std::map<std::pair<int, std::string>, std::pair<const Finding*, int>> classes;
    for (const Finding& f : findings) {
        auto& entry = classes[{static_cast<int>(f.command), f.kind}];
        if (!entry.first)
            entry.first = &f;
        ++entry.second;
    }
    QString text;
    for (const auto& [key, entry] : classes) {
        const Finding shrunk = Shrink(*entry.first, budget);
        text += QStringLiteral("\n[%1 programs] ").arg(entry.second) + QString::fromStdString(shrunk.Describe());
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
                             Report(commandFaults, 24)));
    }
};

REGISTER_TEST(OracleTests);

#include "OracleTests.moc"

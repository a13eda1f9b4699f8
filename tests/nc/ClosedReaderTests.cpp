// What the value commands do where a block holds a code or a word whose meaning the text leaves
// open: they ask or refuse, naming the line, and the statistics say "not known"; never a silent
// change. The machine positions in the expectations are those LinuxCNC's rs274 prints for the
// RS274/NGC rows.

#include "NcTestSupport.h"

#include "nc/MControl.h"
#include "nc/NcBlockReader.h"
#include "nc/ShiftAddresses.h"
#include "plugins/stats/MStats.h"

#include <QTest>
#include "support/TestRegistry.h"

#include <cstring>
#include <string_view>


namespace {

// "shift X+1" / "incremental" / "absolute" on `input`.
NcResult RunValueCommand(const QByteArray& command, const QByteArray& input, ConversionNotes& notes)
{
    if (command.startsWith("shift"))
        return ShiftAddresses(View(input), AxisShift{command.endsWith('Z') ? 0.0 : 1.0, command.endsWith('Z') ? 0.0 : 1.0,
                                                     command.endsWith('Z') ? 1.0 : 0.0});
    return ConvertAxes(View(input), NumberingSettings(),
                       command == "incremental" ? AxisConversion::ToIncremental : AxisConversion::ToAbsolute, "XYZ",
                       &notes);
}

// The axes (bit 0 X) whose position the reader knows after the last block of `program`.
unsigned KnownAfterLastBlock(std::string_view program)
{
    ncinternal::BlockReader reader;
    const char* p = program.data();
    const char* const end = p + program.size();
    unsigned known = 0;
    for (;;) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* last = lf ? lf : end;
        known = reader.Read(p, last, end).knownAfter;
        if (!lf)
            break;
        p = lf + 1;
    }
    return known;
}

QByteArray StatisticsText(const AxisRange& range)
{
    if (!range.known)
        return "not known";
    if (!range.found)
        return "none";
    return QByteArray::number(range.minimum) + ' ' + QByteArray::number(range.maximum);
}

}  // namespace

class ClosedReaderTests : public QObject {
    Q_OBJECT

private:
    // outcome: "ask" (a conversion: converted, the question names line and word), "refuse"
    // (nothing written, the refusal names line, word and kind), "text" (written as expected).
    static void Row(const char* name, const char* command, const char* input, const char* outcome, qint64 line,
                    const char* word, NcErrorKind kind = NcErrorKind::UnknownCode, const char* expected = "")
    {
        QTest::newRow(name) << QByteArray(command) << QByteArray(input) << QByteArray(outcome) << line
                            << QByteArray(word) << kind << QByteArray(expected);
    }
    static void Columns()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("outcome");
        QTest::addColumn<qint64>("line");
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<NcErrorKind>("kind");
        QTest::addColumn<QByteArray>("expected");
    }
    static void Check()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, outcome);
        QFETCH(qint64, line);
        QFETCH(QByteArray, word);
        QFETCH(NcErrorKind, kind);
        QFETCH(QByteArray, expected);
        ConversionNotes notes;
        const NcResult result = RunValueCommand(command, input, notes);
        if (outcome == "refuse") {
            QVERIFY2(!result.ok(), result.text.c_str());
            QCOMPARE(result.error->line, line);
            QCOMPARE(QByteArray::fromStdString(result.error->word), word);
            QCOMPARE(result.error->kind, kind);
            return;
        }
        QVERIFY(result.ok());
        if (outcome == "ask") {
            QCOMPARE(notes.line.value_or(0), line);
            QCOMPARE(QByteArray::fromStdString(notes.word), word);
        } else {
            QCOMPARE(Bytes(result.text), expected);
            QCOMPARE(notes.line.value_or(0), 0);
        }
    }

private slots:
    // Each program the reader took as harmless, and what the commands now do with it.
    void valueCommandsAskOrRefuse_data()
    {
        Columns();
        // Units.
        Row("units change, incremental", "incremental", "G21 G90 G0 X10\nG20\nG0 X1", "ask", 2, "G20");
        Row("units change, absolute", "absolute", "G21 G91 G0 X10\nG20\nG0 X1", "ask", 2, "G20");
        Row("units change, shift", "shift", "G21 G90 G0 X10\nG20\nG0 X1", "refuse", 2, "G20", NcErrorKind::UnitsChange);
        Row("units written once, shift", "shift", "G20\nG90 G0 X10\nG20 G0 X1", "text", 0, "", NcErrorKind::UnknownCode,
            "G20\nG90 G0 X11\nG20 G0 X2");
        // G28 and G30 without axis words.
        Row("G28 alone, incremental", "incremental", "G90 G0 X10\nG28\nG0 X20", "ask", 3, "X20");
        Row("G28 alone, absolute", "absolute", "G90 G0 X10\nG28\nG91 G0 X5", "ask", 3, "X5");
        Row("G30 alone, absolute", "absolute", "G90 G0 Z10\nG30\nG91 G0 Z5", "ask", 3, "Z5");
        // Repeat counts.
        Row("L3, absolute", "absolute", "G90 G0 X0 Z10\nG91 G81 X10 Z-5 R-2 L3\nG80\nG0 X5", "refuse", 2, "L3",
            NcErrorKind::RepeatCount);
        Row("L3, incremental", "incremental", "G90 G0 X0 Z10\nG81 X10 Z-5 R8 L3\nG80", "refuse", 2, "L3",
            NcErrorKind::RepeatCount);
        Row("L1 is one hole", "absolute", "G90 G0 X0 Z10\nG91 G81 X10 Z-5 R-2 L1\nG80", "text", 0, "",
            NcErrorKind::UnknownCode, "G90 G0 X0 Z10\nG91 G81 X10.0000 Z3.0000 R8.0000 L1\nG80");
        // Polar words.
        Row("LinuxCNC polar, absolute", "absolute", "G0 X0 Y0\nG91 G81 R.1 Z-.5 ^60 L6", "refuse", 2, "^60",
            NcErrorKind::PolarWord);
        Row("LinuxCNC polar, shift", "shift", "G0 X0 Y0\nG0 @5 ^30", "refuse", 2, "@5", NcErrorKind::PolarWord);
        Row("polar, shift of Z only", "shift Z", "G0 X0 Y0 Z5\nG0 @5 ^30\nG0 Z2", "refuse", 2, "@5",
            NcErrorKind::PolarWord);
        // G10 by its P, and work systems.
        Row("G10 L2 P1 in force, absolute", "absolute", "G54 G90 G0 X10\nG10 L2 P1 X5\nG91 G0 X1", "ask", 3, "X1");
        Row("G10 L2 P0, incremental", "incremental", "G90 G0 X10\nG10 L2 P0 X5\nG0 X1", "ask", 3, "X1");
        Row("G10 L20 of another system, incremental", "incremental", "G55 G90 G0 X10\nG10 L20 P1 X0\nG0 X5", "text", 0,
            "", NcErrorKind::UnknownCode, "G55 G90 G0 X10\nG10 L20 P1 X0\nG0 X-5.0000");
        Row("G10 L20 of the system in force, incremental", "incremental", "G55 G90 G0 X10\nG10 L20 P2 X0\nG0 X5", "text",
            0, "", NcErrorKind::UnknownCode, "G55 G90 G0 X10\nG10 L20 P2 X0\nG0 X5.0000");
        Row("G10 L20 with no system written, shift", "shift", "G90 G0 Y50 Z-99\nG10 L20 P1 Y-64 Z113\nG1 Y-59 Z9",
            "refuse", 2, "Y-64", NcErrorKind::WorkSystemOpen);
        Row("G10 L20 of the system written, shift", "shift", "G54 G90 G0 Y50 Z-99\nG10 L20 P1 Y-64 Z113\nG1 Y-59 Z9",
            "text", 0, "", NcErrorKind::UnknownCode, "G54 G90 G0 Y51 Z-99\nG10 L20 P1 Y-64 Z113\nG1 Y-59 Z9");
        // G10 L20 sets one system's origin: another system's frame does not carry the shift.
        Row("G10 L20 of the system in force, then another system, shift", "shift",
            "G54 G90 G0 Y50\nG10 L20 P1 Y-64\nG59.1 G1 Y-59\nG54 G1 Y-58", "text", 0, "", NcErrorKind::UnknownCode,
            "G54 G90 G0 Y51\nG10 L20 P1 Y-64\nG59.1 G1 Y-58\nG54 G1 Y-58");
        Row("G10 L20 of another system, then that system, shift", "shift",
            "G54 G90 G0 Y50\nG10 L20 P7 Y-64\nG59.1 G1 Y-59\nG54 G1 Y-58", "text", 0, "", NcErrorKind::UnknownCode,
            "G54 G90 G0 Y51\nG10 L20 P7 Y-64\nG59.1 G1 Y-59\nG54 G1 Y-57");
        // A G92 frame carries the shift only where the tool stands at a shifted place: not after G28.
        Row("G92 after G28, shift", "shift", "G90 G0 X10\nG28 X0\nG92 X5\nG0 X1", "text", 0, "",
            NcErrorKind::UnknownCode, "G90 G0 X11\nG28 X1\nG92 X5\nG0 X2");
        // A position written as it is in a frame that carries the shift still puts the tool at a
        // shifted place, also after G53: a G92 there sets a frame that carries it too.
        Row("G92 after a position in a shifted frame, shift", "shift",
            "G90 G0 X10\nG92 X0\nG53 G0 X0\nG0 X5\nG92 X0\nG0 X1", "text", 0, "", NcErrorKind::UnknownCode,
            "G90 G0 X11\nG92 X0\nG53 G0 X0\nG0 X5\nG92 X0\nG0 X1");
        Row("G92.3 brings back the G92 frame, shift", "shift", "G90 G0 X10\nG92 X0\nG92.3\nG0 X5", "text", 0, "",
            NcErrorKind::UnknownCode, "G90 G0 X11\nG92 X0\nG92.3\nG0 X5");
        Row("G54.1 P1 then P2, incremental", "incremental", "G54.1 P1 G90 G0 X10\nG54.1 P2\nG0 X5", "ask", 3, "X5");
        // Other axes, and U and W.
        Row("A moved, incremental", "incremental", "G90 G0 X1 A90\nG1 X2 A180", "ask", 1, "A90");
        Row("U on a lathe, incremental", "incremental", "G0 X50 Z2\nG1 U-2\nG1 X40", "ask", 2, "U-2");
        Row("U on a lathe, shift", "shift", "G0 X50 Z2\nG1 U-2\nG1 X40", "text", 0, "", NcErrorKind::UnknownCode,
            "G0 X51 Z2\nG1 U-2\nG1 X41");
        Row("G04 U is a dwell", "incremental", "G90 G0 X50\nG04 U1.5\nG0 X40", "text", 0, "", NcErrorKind::UnknownCode,
            "G90 G0 X50\nG04 U1.5\nG0 X-10.0000");
        // Lathe cycles with a profile.
        Row("G71 with P and Q, incremental", "incremental",
            "G18 G0 X100 Z10\nG71 U1 R.5\nG71 P10 Q20 U.4 W.1\nN10 G0 X40\nN20 G1 Z-30\nG0 X100 Z100", "refuse", 3,
            "G71", NcErrorKind::LatheCycle);
        Row("LinuxCNC G71 with a named profile", "absolute", "G18 G90 G0 X100 Z10\nG71 Q100 D1", "refuse", 2, "G71",
            NcErrorKind::LatheCycle);
        // Program structure.
        Row("subprogram after M30, absolute", "absolute", "G90 G0 X10\nM30\nO2000\nG91 G1 X5\nX10\nM99", "ask", 4, "X5");
        // A G92 after a shifted position leaves the axis's values as written; a body after the end may
        // run before it (shifted) or after it (as written).
        Row("subprogram after a set position, shift", "shift Z",
            "G90 G0 Z10\nM98 P100\nG92 Z80\nM30\nO100\nG90 G1 Z-95\nM99", "refuse", 6, "Z-95",
            NcErrorKind::SubprogramFrame);
        Row("subprogram without a set position, shift", "shift Z", "G90 G0 Z10\nM98 P100\nM30\nO100\nG90 G1 Z-95\nM99",
            "text", 0, "", NcErrorKind::UnknownCode, "G90 G0 Z11\nM98 P100\nM30\nO100\nG90 G1 Z-94\nM99");
        Row("o-word body before a set position, shift", "shift Z",
            "o100 sub\nG90 G1 Z-5\no100 endsub\nG90 G0 Z10\no100 call\nG92 Z80\nM2", "refuse", 6, "Z80",
            NcErrorKind::SubprogramFrame);
        // Which of a body's calls and a G92 runs first is not in the text's order.
        Row("o-word body after the program, called before a set position, shift", "shift",
            "G21 G17 G90 G0 X-65 Y102 Z-90\no100 call\nG92 Y44 Z21\nM2\no100 sub\nG90 G1 Y105\no100 endsub", "refuse",
            6, "Y105", NcErrorKind::SubprogramFrame);
        Row("o-word body before the program, called after a set position, shift", "shift",
            "o100 sub\nG90 G1 Y-555\no100 endsub\nG21 G17 G90 G0 X1 Y2 Z3\nG92 Y1 Z-5\no100 call\nM2", "refuse", 5,
            "Y1", NcErrorKind::SubprogramFrame);
        // The call runs before the G92, which then sets the frame where the body left the tool.
        Row("set position after a machine place, body after the program, shift", "shift",
            "G21 G17 G90 G0 Y10\nG28 Y0\no100 call\nG92 Y0\nG21 G90 G0 Y3\nM2\no100 sub\nG90 G1 Y5\no100 endsub", "refuse",
            8, "Y5", NcErrorKind::SubprogramFrame);
        Row("o-word body without a set position, shift", "shift Z",
            "o100 sub\nG90 G1 Z-5\no100 endsub\nG90 G0 Z10\no100 call\nM2", "text", 0, "", NcErrorKind::UnknownCode,
            "o100 sub\nG90 G1 Z-4\no100 endsub\nG90 G0 Z11\no100 call\nM2");
        // After a call the body may have left another distance mode, plane or unit in force.
        Row("G91 before a call, shift", "shift Z", "G90 G0 Z20\nG91\no100 call\nG0 Z75\nM30\no100 sub\nG90 G0 Z-5\no100 endsub",
            "refuse", 4, "Z75", NcErrorKind::SubprogramModes);
        Row("G91 before M98, incremental", "incremental", "G91 G0 X10\nM98 P100\nG0 X5\nX1", "ask", 3, "X5");
        Row("units before a call, shift", "shift Z", "G21 G90 G0 Z20\nM98 P100\nG90 G0 Z75", "refuse", 3, "Z75",
            NcErrorKind::SubprogramModes);
        Row("modes written after a call, shift", "shift Z", "G21 G90 G0 Z20\nM98 P100\nG21 G90 G0 Z75", "text", 0, "",
            NcErrorKind::UnknownCode, "G21 G90 G0 Z21\nM98 P100\nG21 G90 G0 Z76");
        Row("plane before a call, absolute", "absolute",
            "G17 G90 G0 X1 Y1 Z5\nM98 P100\nG90 G0 X1 Y1 Z5\nG98 G81 X2 Z-5 R2\nG80", "ask", 4, "X2");
        Row("a body's modes end at endsub, shift", "shift Z",
            "G21 G90\no100 sub\nG91 G0 Z1\no100 endsub\nG0 Z5", "text", 0, "", NcErrorKind::UnknownCode,
            "G21 G90\no100 sub\nG91 G0 Z1\no100 endsub\nG0 Z6");
        Row("a body's first move, absolute", "absolute",
            "o100 sub\nG91 G1 Z2.6575\no100 endsub\nG21 G17 G90 G0 X1 Y2 Z3\no100 call\nG58 G90 G1 Y-34.5 Z-17.8\nM30",
            "ask", 2, "Z2.6575");
        Row("a body's first position, incremental", "incremental",
            "o100 sub\nG90 G1 Z2.6575\no100 endsub\nG21 G17 G90 G0 X1 Y2 Z3\no100 call\nM30", "ask", 2, "Z2.6575");
        Row("block delete, absolute", "absolute", "G90 G0 X10\n/G0 X20\nG91 G0 X5", "ask", 3, "X5");
        Row("block delete setting G91, shift", "shift", "G90 G0 X10\n/G91\nG0 X5", "refuse", 2, "G91",
            NcErrorKind::UnknownCode);
        // G53, which RS274/NGC refuses under G91: asked where G90 turns into G91 only.
        Row("G53 under G90, incremental", "incremental", "G90 G0 Z10\nG53 G0 Z0\nG91 G0 Z-5", "ask", 2, "G53");
        Row("G53 under G90, absolute", "absolute", "G90 G0 Z10\nG53 G0 Z0\nG91 G0 Z-5", "ask", 3, "Z-5");
        // G52: LinuxCNC's sets G92's offset, kept from the program before; Fanuc's adds a local offset.
        Row("G52 with the offset open, incremental", "incremental", "G90 G0 X10\nG52 X10\nG0 X5", "ask", 2, "G52");
        Row("G52 after a G92, absolute", "absolute", "G90 G52 X0\nG0 X10\nG92 X5\nG52 X-48\nG91 G0 X1", "ask", 4,
            "G52");
        Row("G52 under G91, incremental", "incremental", "G90 G52 X0\nG0 X10\nG91 G52 X2\nG90 G0 X1", "ask", 3,
            "G52");
        Row("G52 after G52, incremental", "incremental", "G90 G52 X0\nG0 X10\nG52 X-48\nG0 X1", "text", 0, "",
            NcErrorKind::UnknownCode, "G90 G52 X0\nG0 X10\nG52 X-48\nG0 X-57.0000");
        Row("G52 with the offset open, shift", "shift", "G90 G0 X10\nG52 X10\nG0 X5", "text", 0, "",
            NcErrorKind::UnknownCode, "G90 G0 X11\nG52 X10\nG0 X6");
        // After a G92 whose frame carries the shift the dialects part: LinuxCNC's G52 replaces G92's
        // offset (the positions after it move), Fanuc's adds to it (they stay).
        Row("G52 after a G92 that carries the shift, shift", "shift Z",
            "G21 G17 G90 G0 X10 Y0 Z10\nG91\nG92 Z-9.948\nG90 G53 G0 X-43.329 Z102.419\nG52 X8.236 Y114.978 "
            "Z53.506\nG99 G89 X75.906 R-98.713 Z-101.513 P0.5\nX55.64 Y-34.864\nM2",
            "refuse", 5, "Z53.506", NcErrorKind::LocalOffsetAfterSet);
        // An arc's centre hangs on its start: where the end moves and the start (a G92 point after
        // G53) does not, the shifted arc has none.
        Row("arc from a point set after G53, shift", "shift",
            "G21 G17 G90 G0 X25.384 Y76.565 Z-55.067\nG53 G1 Y65.801\nG92 X62.601 Y-63.185 Z-100.359\nG91.1 G19 G2 "
            "Y-64.885 Z-98.259 J.2 K1.9\nM2",
            "refuse", 4, "Y-64.885", NcErrorKind::ArcStartFixed);
        // Smaller points.
        Row("G98 with R above the initial level", "incremental", "G17 G90 G0 Z5\nG98 G81 X1 Y1 Z-5 R10\nG80\nG0 Z20",
            "ask", 2, "R10");
        Row("G98 with R below the initial level", "incremental", "G17 G90 G0 X0 Y0 Z5\nG98 G81 X1 Y1 Z-5 R2\nG80\nG0 Z20",
            "text", 0, "", NcErrorKind::UnknownCode,
            "G17 G90 G0 X0 Y0 Z5\nG98 G81 X1.0000 Y1.0000 Z-7.0000 R-3.0000\nG80\nG0 Z15.0000");
        Row("G51 centre, shift", "shift", "G90 G0 X10 Y10\nG51 X5 Y5 P2\nG1 X20\nG50", "text", 0, "",
            NcErrorKind::UnknownCode, "G90 G0 X11 Y11\nG51 X6 Y6 P2\nG1 X21\nG50");
        Row("G81 under G18, incremental", "incremental", "G18 G90 G0 X10 Z5\nG81 X10 Z-5 R2", "refuse", 2, "G81",
            NcErrorKind::CyclePlane);
        Row("G81 under G18, shift", "shift", "G18 G90 G0 X10 Z5\nG81 X10 Z-5 R2", "refuse", 2, "G81",
            NcErrorKind::CyclePlane);
        Row("G73 under G18 without P, shift", "shift", "G21 G17 G90 G0 X-93 Y33 Z58\nG18 G98 G73 Z54 R76 Y73 Q3\nM30",
            "refuse", 2, "G73", NcErrorKind::CyclePlane);
        Row("a mode it does not know, incremental", "incremental", "G90 G0 X10\nG7.1 C1\nG0 X20\nG0 X30", "ask", 2,
            "G7.1");
        Row("a mode it does not know, shift", "shift", "G90 G0 X10\nG7.1 C1\nG0 X20", "refuse", 2, "G7.1",
            NcErrorKind::UnknownCode);
    }
    void valueCommandsAskOrRefuse() { Check(); }

    // Fanuc's codes that rs274 does not read: each command asks or refuses, or writes what both
    // readings agree on; never a silent change.
    void fanucCodes_data()
    {
        Columns();
        const char* g16 = "G17 G90 G0 X0 Y0\nG16\nG81 X10 Y30 Z-1 R1\nG15 G80";
        Row("G16, shift", "shift", g16, "refuse", 2, "G16", NcErrorKind::PolarWord);
        Row("G16, incremental", "incremental", g16, "refuse", 2, "G16", NcErrorKind::PolarWord);
        Row("G16, absolute", "absolute", g16, "refuse", 2, "G16", NcErrorKind::PolarWord);
        const char* g51 = "G90 G0 X10 Y10\nG51 X5 Y5 P2\nG1 X20\nG50";
        Row("G51, incremental", "incremental", g51, "ask", 2, "G51");
        Row("G51 under G91, shift", "shift", "G90 G0 X10 Y10\nG91 G51 X5 Y5 P2", "refuse", 2, "G51",
            NcErrorKind::UnknownCode);
        const char* g68 = "G17 G90 G0 X0 Y0\nG68 X10 Y10 R45\nG1 X20 Y10\nG69";
        Row("G68, incremental", "incremental", g68, "ask", 2, "G68");
        Row("G68, shift", "shift", g68, "text", 0, "", NcErrorKind::UnknownCode,
            "G17 G90 G0 X1 Y1\nG68 X11 Y11 R45\nG1 X21 Y11\nG69");
        Row("G54.1 P, absolute", "absolute", "G54.1 P1 G91 G0 X10\nG54.1 P2\nG0 X5", "ask", 3, "X5");
        const char* g73 = "G18 G0 X100 Z10\nG73 P10 Q20 U1 W1 R3\nN10 G1 X40\nN20 Z-30\nG0 X100";
        Row("G73 with P and Q, incremental", "incremental", g73, "refuse", 2, "G73", NcErrorKind::LatheCycle);
        Row("G70 with P and Q, absolute", "absolute", "G18 G0 X100 Z10\nG70 P10 Q20", "refuse", 2, "G70",
            NcErrorKind::LatheCycle);
        Row("G72 with P and Q, incremental", "incremental", "G18 G0 X100 Z10\nG72 W1 R.5\nG72 P10 Q20\nN10 G0 Z-5\nN20 X40",
            "refuse", 3, "G72", NcErrorKind::LatheCycle);
        Row("W on a lathe, absolute", "absolute", "G91 G0 X50 Z2\nG1 W-2\nG1 Z-40", "ask", 2, "W-2");
        Row("G28 U0 W0, incremental", "incremental", "G90 G0 X50 Z2\nG28 U0 W0\nG0 X40 Z1", "ask", 2, "U0");
        Row("K repeats, absolute", "absolute", "G90 G0 X0 Z10\nG91 G81 X10 Z-5 R-2 K3\nG80", "refuse", 2, "K3",
            NcErrorKind::RepeatCount);
        Row("K repeats, shift", "shift", "G90 G0 X0 Z10\nG91 G81 X10 Z-5 R-2 K3\nG80", "text", 0, "",
            NcErrorKind::UnknownCode, "G90 G0 X1 Z10\nG91 G81 X10 Z-5 R-2 K3\nG80");
    }
    void fanucCodes() { Check(); }

    // The statistics: extents in one frame and one unit, or "not known".
    void statistics_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<char>("axis");
        QTest::addColumn<QByteArray>("range");
        QTest::newRow("units change") << QByteArray("G21 G90 G0 X10\nG20\nG0 X1") << 'X' << QByteArray("not known");
        QTest::newRow("one unit") << QByteArray("G20\nG90 G0 X10\nG20\nG0 X1") << 'X' << QByteArray("1 10");
        QTest::newRow("G28 alone, then a move") << QByteArray("G90 G0 X10\nG28\nG91 G0 X5") << 'X'
                                                << QByteArray("not known");
        QTest::newRow("every hole of L3") << QByteArray("G90 G0 X0 Z10\nG91 G81 X10 Z-5 R-2 L3 F100\nG80\nG0 X5") << 'X'
                                          << QByteArray("0 35");
        QTest::newRow("every hole of L4 under G18")
            << QByteArray("G21 G90 G0 X93.272 Y110.675 Z-80.051\nG91 G91.1 G18 G3 X3.7 Z.7 I1.5 K2.2\n"
                          "G18 G98 G81 X0.6481 Z2.2671 R1.2 Y-2.4 L4\nM30")
            << 'X' << QByteArray("93.272 99.5644");
        QTest::newRow("G16 angles") << QByteArray("G17 G0 X0 Y0\nG16\nG81 X10 Y30 Z-1 R1\nG15") << 'Y'
                                    << QByteArray("not known");
        QTest::newRow("LinuxCNC polar") << QByteArray("G0 X0 Y0\nG91 G81 R.1 Z-.5 ^60 L6") << 'X'
                                        << QByteArray("not known");
        QTest::newRow("expression") << QByteArray("G0 X0\nG0 X[#1+2]") << 'X' << QByteArray("not known");
        QTest::newRow("named parameter") << QByteArray("G0 Z0\nG1 Z#<depth>") << 'Z' << QByteArray("not known");
        QTest::newRow("lathe profile, back at the start")
            << QByteArray("G18 G0 X100 Z10\nG71 P10 Q20 U.4 W.1\nN10 G0 X40\nN20 G1 Z-30\nG91 G0 X10") << 'X'
            << QByteArray("40 110");
        QTest::newRow("after M30") << QByteArray("G90 G0 X10\nM30\nG91 G0 X5") << 'X' << QByteArray("not known");
        QTest::newRow("G98 with R above") << QByteArray("G17 G90 G0 Z5\nG98 G81 X1 Y1 Z-5 R10\nG80\nG91 G0 Z1") << 'Z'
                                          << QByteArray("not known");
        QTest::newRow("G10 L2 with no system written") << QByteArray("G90 G0 Y10\nG91\nG10 L2 P2 Y-37\nG0 Y-2") << 'Y'
                                                       << QByteArray("not known");
        // A G30 point counted from where a block-delete line may or may not have taken the tool.
        QTest::newRow("G30 point after block delete")
            << QByteArray("G21 G90 G0 X0 Y-57.629\nG91\n/G1 Y-3.3466\nG30 X0 Y3.725\nM30") << 'Y'
            << QByteArray("not known");
        // G73 under G18 with no profile: RS274/NGC drills along Y and stays at the hole's X and Z, a
        // lathe comes back to the cycle's start.
        QTest::newRow("G73 under G18, then an arc")
            << QByteArray("G20 G54 G90 G0 X2.28 Y-3.332 Z-2.415\nG18 G99 G73 X-.316 Z3.839 R-3.69 Y-3.745 Q.005 L4\n"
                          "G91 G19 G3 Y-0.03 Z-0.23 J0.1 K-0.13\nM2")
            << 'Z' << QByteArray("not known");
        // The G98 return level is the initial level (or R above it), which the text leaves open here.
        QTest::newRow("G98 after G30") << QByteArray("G21 G17 G90 G0 X0 Y0 Z0\nG30 X116.345 Z-93.584\n"
                                                     "G98 G82 R32.97 Z31.07 P0.5\nM2")
                                       << 'Z' << QByteArray("not known");
        QTest::newRow("G98 after a change of work system")
            << QByteArray("G21 G17 G90 G0 X0 Y0 Z0\nG59.2\nG98 G82 Y-86.904 R-20.03 Z-21.53 P0.5\nM2") << 'Z'
            << QByteArray("not known");
        QTest::newRow("G98 after block delete")
            << QByteArray("G21 G17 G90 G0 X0 Y0 Z0\n/G1 X-36.626 Z53.318\nG17 G98 G85 X-108.02 R5.349 Z2.649\nM2")
            << 'Z' << QByteArray("not known");
        QTest::newRow("G99 returns to R") << QByteArray("G21 G17 G90 G0 X0 Y0\nG30 Z-93\nG99 G82 R32.97 Z31.07 P0.5\nM2")
                                          << 'Z' << QByteArray("-93 32.97");
        QTest::newRow("G52 with the offset open") << QByteArray("G90 G0 X10\nG52 X10\nG91 G0 X5") << 'X'
                                                  << QByteArray("not known");
        QTest::newRow("G52 after G52") << QByteArray("G90 G52 X0\nG0 X10\nG52 X10\nG91 G0 X5") << 'X'
                                       << QByteArray("5 10");
        QTest::newRow("under G51") << QByteArray("G0 X10\nG51 X0 Y0 P2\nG0 X20\nG50") << 'X' << QByteArray("not known");
    }
    void statistics()
    {
        QFETCH(QByteArray, program);
        QFETCH(char, axis);
        QFETCH(QByteArray, range);
        QCOMPARE(StatisticsText(GetAxisRange(View(program), axis)), range);
    }

    // Where the reader knows the tool is after a program's last block (bit 0 X).
    void knownAfter_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<unsigned>("known");
        QTest::newRow("G28 U0 W0") << QByteArray("G0 X50 Y0 Z2\nG28 U0 W0") << 2u;
        QTest::newRow("G28 alone") << QByteArray("G0 X10 Y10 Z10\nG28") << 0u;
        QTest::newRow("G28 Z0 keeps X and Y") << QByteArray("G90 G0 X10 Y10 Z10\nG28 Z0") << 3u;
        QTest::newRow("M30") << QByteArray("G0 X10 Y10 Z10\nM30") << 0u;
        // The profile gives Z, but the tool is back at the start, whose Z the text does not give.
        QTest::newRow("back at the lathe cycle's start")
            << QByteArray("G18 G90 G0 X100\nG71 P10 Q20 U.4 W.1\nN10 G0 X40\nN20 G1 Z-30") << 1u;
        QTest::newRow("a mode it does not know stays open") << QByteArray("G90 G0 X10 Y1 Z1\nG7.1 C1\nG0 X20") << 0u;
        QTest::newRow("G15 ends polar, a position gives X again")
            << QByteArray("G17 G90 G0 X1 Y1\nG16\nG0 X10 Y30\nG15\nG0 X5") << 1u;
    }
    void knownAfter()
    {
        QFETCH(QByteArray, program);
        QFETCH(unsigned, known);
        QCOMPARE(KnownAfterLastBlock(View(program)), known);
    }
};

REGISTER_TEST(ClosedReaderTests);

#include "ClosedReaderTests.moc"

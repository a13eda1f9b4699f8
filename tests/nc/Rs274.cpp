/*
 * Runs LinuxCNC's rs274 on programs and reads its canonical calls back as machine positions. Each
 * setting is a parameter file whose reference points, work-system origins, starting system and
 * leftover G92 offset differ between machines. RunRs274 writes each program with its probes, the
 * var file and a tool table into one temporary folder, keeps a few processes running at once, and
 * hands each output to ParseRs274Output. The parser follows units, G5x and G92 offsets and the
 * plane in the order rs274 prints them, holds motions until the next probe message, then files
 * them under that probe's line.
 */
#include "Rs274.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <utility>

namespace oracle {

namespace {

constexpr double MillimetresPerInch = 25.4;

// rs274 keeps its parameters in inches here (no INI file): the values below are inches, chosen with
// two decimals so that in millimetres they stay exact to the four decimals rs274 prints.
std::string VarFile(double home, double home2, double origin, double step, std::array<double, 3> g92, bool g92InForce,
                    int system, double referencesMoved = 0.0)
{
    // rs274 wants the numbers in ascending order.
    std::map<int, double> values;
    // The map keeps the numbers sorted for the output, and a number added twice keeps its last
    // value.
    const auto add = [&values](int number, double value) { values[number] = value; };
    // G28 and G30 reference points, X Y Z A B C.
    for (int axis = 0; axis < 6; ++axis) {
        const double moved = axis < 3 ? referencesMoved : 0.0;
        // For X, Y and Z, referencesMoved shifts both reference points while A, B and C stay put;
        // in FirstSetting, G28's Y is 1.5 + 0.37 - 2.5 = -0.63 inches and G30's Y is -2.25 - 0.21
        // = -2.46.
        add(5161 + axis, home + moved + 0.37 * axis - (axis == 1 ? 2.5 : 0.0));
        add(5181 + axis, home2 + moved - 0.21 * axis);
    }
    // A G92 offset left by an earlier program: in force, or put aside by G92.2 (G92.3 brings it back).
    add(5210, g92InForce ? 1 : 0);
    for (std::size_t axis = 0; axis < 3; ++axis)
        add(5211 + static_cast<int>(axis), g92[axis]);
    add(5220, system);  // the work system in force at the start: 1 is G54
    // The origins of G54 ... G59.3, X Y Z; A B C at 0.
    for (int system = 0; system < 9; ++system) {
        for (int axis = 0; axis < 3; ++axis)
            add(5221 + 20 * system + axis, origin + step * system - 0.29 * axis + (system % 2 ? 0.11 : -0.07));
    }
    std::string text;
    for (const auto& [number, value] : values) {
        char line[64];
        // One tab-separated number and value per line, six decimals.
        std::snprintf(line, sizeof line, "%d\t%.6f\n", number, value);
        text += line;
    }
    return text;
}

QString ParameterList()
{
    // The current position on X Y Z A B C, in the current frame and units.
    return QStringLiteral("#5420 #5421 #5422 #5423 #5424 #5425");
}

// `skip` drops leading fields that are not axis values, such as SET_G5X_OFFSET's system number;
// missing fields stay 0.
Axes Numbers(const QString& arguments, int skip = 0)
{
    Axes values{};
    const QStringList parts = arguments.split(QLatin1Char(','));
    for (int i = 0; i < 6 && skip + i < parts.size(); ++i)
        values[static_cast<std::size_t>(i)] = parts[skip + i].trimmed().toDouble();
    return values;
}

}  // namespace

const Setting& FirstSetting()
{
    // Built once and reused by every call; the G92 offset starts in force and G54 is the system.
    static const Setting setting{VarFile(1.5, -2.25, 0.75, 0.53, {0.12, -0.34, 0.56}, true, 1), false};
    return setting;
}

const Setting& SecondSetting()
{
    // Every value differs from the first machine's, the G92 offset is put aside and G55 is in
    // force at the start.
    static const Setting setting{VarFile(-3.25, 4.5, 2.5, -0.41, {-0.78, 0.9, -0.11}, false, 2), false};
    return setting;
}

const Setting& AnchorSetting()
{
    // Identical to FirstSetting except that both reference points are moved by AnchorShiftInches
    // on X, Y and Z.
    static const Setting setting{VarFile(1.5, -2.25, 0.75, 0.53, {0.12, -0.34, 0.56}, true, 1, AnchorShiftInches), false};
    return setting;
}

const Setting& BlockDeleteSetting()
{
    // The same parameter file as the first machine, so only the block-delete switch differs
    // between the two runs.
    static const Setting setting{FirstSetting().varFile, true};
    return setting;
}

QString Rs274Path()
{
    // Searches PATH; an empty result makes RunRs274 fail every trace and the test case skip.
    return QStandardPaths::findExecutable(QStringLiteral("rs274"));
}

std::string WithProbes(const std::string& program)
{
    std::string out;
    out.reserve(program.size() * 3);
    int line = 0;
    std::size_t start = 0;
    const std::string parameters = ParameterList().toStdString();
    while (start < program.size()) {
        std::size_t end = program.find('\n', start);
        if (end == std::string::npos)
            end = program.size();
        ++line;
        out.append(program, start, end - start);
        // The probe follows its line as a block of its own; a text ending in a newline gets no
        // probe for an empty last line, because the loop stops at the end.
        out += "\n(DEBUG,@" + std::to_string(line) + " " + parameters + ")\n";
        start = end + 1;
    }
    return out;
}

Trace ParseRs274Output(const QString& output)
{
    // Matches lines of the form sequence number, N word, CALL(arguments), and captures the call's
    // name and its arguments.
    static const QRegularExpression call(QStringLiteral(R"(^\s*\d+\s+N\S*\s+([A-Z_0-9]+)\((.*)\)\s*$)"));
    Trace trace;
    bool inches = false;
    // The offsets are converted to millimetres under the units in force when their call came, so a
    // later units change leaves them as they were.
    Axes g5x{};  // millimetres
    Axes g92{};
    int plane = 17;
    std::vector<Motion> pending;
    std::map<int, int> motionsOfLine;
    std::map<int, int> runsOfLine;
    // Only X, Y and Z are converted; A, B and C are degrees in either unit.
    const auto toMillimetres = [&inches](Axes values) {
        if (inches) {
            for (int axis = 0; axis < 3; ++axis)
                values[static_cast<std::size_t>(axis)] *= MillimetresPerInch;
        }
        return values;
    };
    // Machine position is the program position in millimetres plus the G5x and G92 offsets on
    // every axis; after G20, program X1 with offsets 110 and 0 gives 135.4.
    const auto machineOf = [&](const Axes& program) {
        Axes machine = toMillimetres(program);
        for (std::size_t axis = 0; axis < 6; ++axis)
            machine[axis] += g5x[axis] + g92[axis];
        return machine;
    };
    Axes last{};
    Axes lastMachine{};
    // A motion starts where the last one or the last probe ended, and waits in `pending` until a
    // probe names its line.
    const auto moveTo = [&](const Axes& program) {
        Motion motion;
        motion.from = lastMachine;
        motion.inches = inches;
        motion.program = program;
        motion.machine = machineOf(program);
        lastMachine = motion.machine;
        pending.push_back(motion);
    };
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString& text : lines) {
        const QRegularExpressionMatch match = call.match(text);
        if (!match.hasMatch())
            continue;
        const QString name = match.captured(1);
        const QString arguments = match.captured(2);
        if (name == QLatin1String("USE_LENGTH_UNITS")) {
            inches = arguments.contains(QLatin1String("INCHES"));
        } else if (name == QLatin1String("SET_G5X_OFFSET")) {
            g5x = toMillimetres(Numbers(arguments, 1));
        } else if (name == QLatin1String("SET_G92_OFFSET")) {
            g92 = toMillimetres(Numbers(arguments));
        } else if (name == QLatin1String("SELECT_PLANE")) {
            plane = arguments.contains(QLatin1String("XZ")) ? 18 : arguments.contains(QLatin1String("YZ")) ? 19 : 17;
        } else if (name == QLatin1String("STRAIGHT_TRAVERSE") || name == QLatin1String("STRAIGHT_FEED")) {
            const Axes to = Numbers(arguments);
            moveTo(to);
            last = to;
        } else if (name == QLatin1String("ARC_FEED")) {
            // first end, second end, first centre, second centre, turn, end on the axis, A B C
            const QStringList parts = arguments.split(QLatin1Char(','));
            if (parts.size() < 9)
                continue;
            const double first = parts[0].toDouble();
            const double second = parts[1].toDouble();
            const double along = parts[5].toDouble();
            Axes end = last;
            if (plane == 17) {
                // rs274 names the arc's end by the plane: under G18, ends 5 and 7 with 2 on the
                // axis give Z5 X7 Y2.
                end[0] = first, end[1] = second, end[2] = along;
            } else if (plane == 18) {
                end[2] = first, end[0] = second, end[1] = along;
            } else {
                end[1] = first, end[2] = second, end[0] = along;
            }
            for (int axis = 0; axis < 3; ++axis)
                end[static_cast<std::size_t>(3 + axis)] = parts[6 + axis].toDouble();
            moveTo(end);
            last = end;
        } else if (name == QLatin1String("MESSAGE")) {
            QString body = arguments.trimmed();
            // Only the probes' own messages, which start with "@, are read; other messages are
            // skipped.
            if (!body.startsWith(QLatin1String("\"@")))
                continue;
            body = body.mid(2);
            body.chop(1);
            const QStringList parts = body.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // A probe needs its line number and all six position values.
            if (parts.size() < 7)
                continue;
            const int line = parts[0].toInt();
            for (Motion& motion : pending) {
                motion.line = line;
                // `run` is read before this probe counts itself, so a line's first run is 0, while
                // `occurrence` counts the line's motions over the whole run.
                motion.run = runsOfLine[line];
                motion.occurrence = motionsOfLine[line]++;
                trace.motions.push_back(motion);
            }
            pending.clear();
            Probe probe;
            probe.line = line;
            probe.occurrence = runsOfLine[line]++;
            probe.inches = inches;
            for (std::size_t axis = 0; axis < 6; ++axis)
                probe.program[axis] = parts[static_cast<qsizetype>(axis) + 1].toDouble();
            probe.machine = machineOf(probe.program);
            // The probe resets the start of the next motion, so a move after a frame change starts
            // from the probe's machine position, not the earlier motion's.
            last = probe.program;
            lastMachine = probe.machine;
            trace.probes.push_back(probe);
        }
    }
    // Motions after the last probe (the ending line's own) belong to no line of the text.
    for (Motion& motion : pending) {
        motion.occurrence = motionsOfLine[0]++;
        trace.motions.push_back(motion);
    }
    return trace;
}

std::vector<Trace> RunRs274(const std::vector<std::string>& programs, const Setting& setting)
{
    std::vector<Trace> traces(programs.size());
    const QString rs274 = Rs274Path();
    // The folder and every file in it are removed on return, after all processes have been waited
    // on.
    QTemporaryDir folder;
    // Without rs274 or a folder, every trace fails with the same error and exit code -1.
    if (rs274.isEmpty() || !folder.isValid()) {
        for (Trace& trace : traces)
            trace.error = QStringLiteral("rs274 could not be started");
        return traces;
    }
    const QString toolTable = folder.filePath(QStringLiteral("tools.tbl"));
    {
        QFile file(toolTable);
        if (file.open(QIODevice::WriteOnly))
            file.write("T1 P1 Z0 D0 ;\n");
    }
    struct Running {
        std::size_t index;
        std::unique_ptr<QProcess> process;
    };
    // Between 2 and 6 processes at once, whatever the thread count reports.
    const std::size_t parallel = static_cast<std::size_t>(std::clamp(QThread::idealThreadCount(), 2, 6));
    std::deque<Running> running;
    const auto path = [&folder](std::size_t index, const char* suffix) {
        return folder.filePath(QString::number(index) + QLatin1String(suffix));
    };
    const auto finish = [&](Running& job) {
        // The parsed trace replaces the whole entry, so the exit code and error are set after it;
        // a wait longer than 60 seconds goes on to read whatever was written.
        job.process->waitForFinished(60000);
        Trace& trace = traces[job.index];
        QFile out(path(job.index, ".out"));
        QFile err(path(job.index, ".err"));
        const QString output = out.open(QIODevice::ReadOnly) ? QString::fromUtf8(out.readAll()) : QString();
        QString error = err.open(QIODevice::ReadOnly) ? QString::fromUtf8(err.readAll()) : QString();
        trace = ParseRs274Output(output);
        // A crash counts as exit code -1, which ok() rejects.
        trace.exitCode = job.process->exitStatus() == QProcess::NormalExit ? job.process->exitCode() : -1;
        // rs274 says "executing" on its error output as it starts; anything more is an error.
        error.remove(QStringLiteral("executing"));
        trace.error = error.trimmed();
        // A failing run with nothing on its error output still gets an error, so ok() stays false.
        if (trace.exitCode != 0 && trace.error.isEmpty())
            trace.error = QStringLiteral("rs274 ended with exit code %1").arg(trace.exitCode);
    };
    for (std::size_t i = 0; i < programs.size(); ++i) {
        // When the limit is reached, the oldest job is finished first, freeing a slot before the
        // next one starts.
        if (running.size() >= parallel) {
            finish(running.front());
            running.pop_front();
        }
        QFile program(path(i, ".ngc"));
        QFile var(path(i, ".var"));
        if (!program.open(QIODevice::WriteOnly) || !var.open(QIODevice::WriteOnly)) {
            traces[i].error = QStringLiteral("could not write the program for rs274");
            // This trace keeps exit code -1 and no process is started for it.
            continue;
        }
        program.write(QByteArray::fromStdString(WithProbes(programs[i])));
        program.close();
        var.write(QByteArray::fromStdString(setting.varFile));
        var.close();
        auto process = std::make_unique<QProcess>();
        // rs274 maps "$HOME/.tool.mmap" shared and truncates it as it starts: each run needs a home
        // of its own, or runs side by side break each other.
        const QString home = path(i, ".home");
        QDir().mkpath(home);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        process->setProcessEnvironment(environment);
        process->setStandardOutputFile(path(i, ".out"));
        process->setStandardErrorFile(path(i, ".err"));
        process->setStandardInputFile(QProcess::nullDevice());
        // The tool table and this run's var file are passed, and -b only for the block-delete
        // setting.
        QStringList arguments{QStringLiteral("-g"), QStringLiteral("-t"), toolTable, QStringLiteral("-v"), var.fileName()};
        if (setting.blockDelete)
            arguments << QStringLiteral("-b");
        arguments << program.fileName();
        process->start(rs274, arguments);
        running.push_back(Running{i, std::move(process)});
    }
    // Waits for the jobs still running, oldest first.
    while (!running.empty()) {
        finish(running.front());
        running.pop_front();
    }
    return traces;
}

}  // namespace oracle

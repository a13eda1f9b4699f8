/*
 * Writes a new block number at the start of each numbered line, in place of any old leading one.
 * NumberedParts builds that number text and finds where the rest of the line begins. RenumberText
 * uses it on a single line, and NumberHighLightText uses it on every line of a selection while
 * keeping each line's own break.
 */
#include "nc/RenumberText.h"

#include "nc/NcNumber.h"
#include "nc/NcText.h"

#include <climits>

using namespace ncinternal;

namespace {

// The number text for `number`, and what of the line follows it: the line without its old block
// number, and a blank between them where numbering again would otherwise lose or misread it.
std::size_t NumberedParts(std::string_view line, std::int64_t number, const NumberingSettings& settings,
                          char (&numberText)[MaxBlockNumberText + 1], std::string_view& rest)
{
    std::size_t k = WriteBlockNumberText(numberText, number, settings);
    // Cuts the old block number, if any, from the line, so numbering a line twice does not stack
    // numbers.
    rest = line.substr(LeadingBlockNumberLength(line, true));
    if (NeedsNumberSeparator(std::string_view(numberText, k), rest))
        numberText[k++] = ' ';
    return k;
}

}  // namespace

RenumberedLine RenumberText(std::string_view line, const SkipSet& charsToSkip, std::int64_t number,
                            const NumberingSettings& settings)
{
    // A short or skipped line comes back unchanged with LineNumbered false, so the caller knows it
    // used no number.
    if (line.size() < 2 || charsToSkip.Contains(line[0]))
        return RenumberedLine{std::string(line), false};
    char numberText[MaxBlockNumberText + 1];
    std::string_view rest;
    const std::size_t k = NumberedParts(line, number, settings, numberText, rest);
    std::string text;
    text.reserve(k + rest.size());
    text.append(numberText, k);
    text.append(rest);
    return RenumberedLine{std::move(text), true};
}

NcResult NumberHighLightText(std::string_view lines, const NumberingSettings& settings)
{
    const SkipSet skip = SkipSet::FromSkipChars(settings.SkipChars);
    TextWriter out(lines.size() + CountLines(lines) * 6);
    LineReader reader(lines);
    Line line;
    std::int64_t number = settings.Startnumber;
    std::int64_t lineNumber = 0;
    while (reader.Next(line)) {
        ++lineNumber;
        // Makes room for the whole line, its break, and the number text with its blank before
        // anything is put.
        out.Ensure(line.content.size() + line.lineBreak.size() + MaxBlockNumberText + 1);
        const std::string_view content = line.content;
        if (content.size() < 2 || skip.Contains(content[0])) {
            out.Put(content);
        } else {
            // Checked before the line is written; a failure drops all the output and reports the
            // line, counted from 1.
            if (number < INT32_MIN || number > INT32_MAX)
                return NcResult::Fail(NcErrorKind::NumberOutOfRange, lineNumber);
            char numberText[MaxBlockNumberText + 1];
            std::string_view rest;
            out.Put(std::string_view(numberText, NumberedParts(content, number, settings, numberText, rest)));
            out.Put(rest);
            // The number only moves on after a numbered line: a skipped line uses none.
            number += settings.Increment;
        }
        // Every line keeps its own break as read, skipped lines too.
        out.Put(line.lineBreak);
    }
    return NcResult::Ok(out.Finish());
}

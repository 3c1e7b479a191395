/*
 * Turns colour names in text into palette colours. paletteSheet() walks a style sheet once, copies
 * the text between the @names and asks named() for each name, and named() answers from a table
 * keyed by the constants' own names. An invalid QColor is the signal between the two that a name
 * is unknown. The table and the pattern are each built on first use and then kept.
 */
#include "core/ui/palette.h"

#include <QHash>
#include <QRegularExpression>

namespace palette {

QColor named(const QString& name) {
    // Keys are case-sensitive and are listed by hand: a constant missing here still works in C++
    // code, but its @name in a sheet counts as unknown.
    static const QHash<QString, QColor> colours = {
        {QStringLiteral("paperShade"), paperShade},
        {QStringLiteral("cream"), cream},
        {QStringLiteral("white"), white},
        {QStringLiteral("paperInk"), paperInk},
        {QStringLiteral("desk"), desk},
        {QStringLiteral("headerCream"), headerCream},
        {QStringLiteral("rules"), rules},
        {QStringLiteral("darkPage"), darkPage},
        {QStringLiteral("darkInk"), darkInk},
        {QStringLiteral("darkDesk"), darkDesk},
        {QStringLiteral("darkHeader"), darkHeader},
        {QStringLiteral("brown"), brown},
        {QStringLiteral("darkBrown"), darkBrown},
        {QStringLiteral("deepBrown"), deepBrown},
        {QStringLiteral("brown600"), brown600},
        {QStringLiteral("brown500"), brown500},
        {QStringLiteral("brown400"), brown400},
        {QStringLiteral("brown300"), brown300},
        {QStringLiteral("brown200"), brown200},
        {QStringLiteral("brown100"), brown100},
        {QStringLiteral("brown50"), brown50},
        {QStringLiteral("bodyInk"), bodyInk},
        {QStringLiteral("mutedInk"), mutedInk},
        {QStringLiteral("fadedInk"), fadedInk},
        {QStringLiteral("greyInk"), greyInk},
        {QStringLiteral("fieldBorder"), fieldBorder},
        {QStringLiteral("menuBorder"), menuBorder},
        {QStringLiteral("menuDivider"), menuDivider},
        {QStringLiteral("paleCream"), paleCream},
        {QStringLiteral("cardHover"), cardHover},
        {QStringLiteral("cardPaper"), cardPaper},
        {QStringLiteral("darkCard"), darkCard},
        {QStringLiteral("darkCardBorder"), darkCardBorder},
        {QStringLiteral("foldShadow"), foldShadow},
        {QStringLiteral("veil"), veil},
        {QStringLiteral("ringHole"), ringHole},
        {QStringLiteral("metalLight"), metalLight},
        {QStringLiteral("metalMid"), metalMid},
        {QStringLiteral("metalDark"), metalDark},
        {QStringLiteral("stoneGrey"), stoneGrey},
        {QStringLiteral("switchGrey"), switchGrey},
        {QStringLiteral("amber50"), amber50},
        {QStringLiteral("amber100"), amber100},
        {QStringLiteral("amber"), amber},
        {QStringLiteral("amberDeep"), amberDeep},
        {QStringLiteral("amberDark"), amberDark},
        {QStringLiteral("paleAmber"), paleAmber},
        {QStringLiteral("orange"), orange},
        {QStringLiteral("danger"), danger},
        {QStringLiteral("red700"), red700},
        {QStringLiteral("red600"), red600},
        {QStringLiteral("redAccent"), redAccent},
        {QStringLiteral("paleRed"), paleRed},
        {QStringLiteral("success"), success},
        {QStringLiteral("green"), green},
        {QStringLiteral("green200"), green200},
        {QStringLiteral("green100"), green100},
        {QStringLiteral("sage"), sage},
        {QStringLiteral("sagePaper"), sagePaper},
        {QStringLiteral("sageBorder"), sageBorder},
        {QStringLiteral("darkSage"), darkSage},
        {QStringLiteral("darkSageBorder"), darkSageBorder},
        {QStringLiteral("teal"), teal},
        {QStringLiteral("teal500"), teal500},
        {QStringLiteral("teal800"), teal800},
        {QStringLiteral("tealOnDark"), tealOnDark},
        {QStringLiteral("blueOnDark"), blueOnDark},
        {QStringLiteral("blue"), blue},
        {QStringLiteral("linkBlue"), linkBlue},
        {QStringLiteral("plainNotice"), plainNotice},
    };
    // A missing key yields a default-constructed QColor, which is invalid; paletteSheet() tests
    // for exactly that.
    return colours.value(name);
}

} // namespace palette

QString paletteSheet(QString sheet) {
    // The match is greedy, so @brown50 is read whole and not as @brown followed by 50. It ends at
    // the first character that is not an ASCII letter or digit, such as the semicolon in
    // "@cream;".
    static const QRegularExpression token(QStringLiteral("@([A-Za-z][A-Za-z0-9]*)"));
    QString out;
    out.reserve(sheet.size());
    // End of the part of the sheet already copied to the output.
    qsizetype last = 0;
    // The matches run over the unchanged input while the result grows separately, so offsets stay
    // valid and inserted text is not scanned again.
    for (auto it = token.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QColor colour = palette::named(m.captured(1));
        // For "color: @brown;" the match spans 7 to 13: "color: " is copied, "#5D4037" follows,
        // and the tail adds ";".
        out += QStringView(sheet).mid(last, m.capturedStart() - last);
        // QColor::name() gives #rrggbb without alpha, which loses nothing as long as the table's
        // colours are opaque. For an unknown name the whole match goes back, including its @.
        out += colour.isValid() ? colour.name().toUpper() : m.captured(0);
        last = m.capturedEnd();
    }
    // Without any match the last offset is still 0, so this copies the entire sheet.
    out += QStringView(sheet).mid(last);
    return out;
}

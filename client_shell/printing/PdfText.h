#pragma once
// The text a PDF gives back when it is searched or copied. Qt's PDF writer tells each embedded
// glyph's character by asking the font which code point maps to that glyph and taking the lowest;
// the CJK fonts map many ideographs and their radicals to one glyph, so "手" came back as the
// radical U+2F3F and a shop could not find "手机" in its own documents. These functions put the
// ideograph back into the PDF's character maps; the printed look does not change.
#include <QByteArray>
#include <QString>

class QPrinter;

namespace tp::report {

// The PDF with its character maps mended; the bytes unchanged when nothing needed mending or the
// file is not laid out as Qt's writer lays it out.
QByteArray mendPdfText(const QByteArray& pdf);
// The same for a file in place; false when it cannot be read or written.
bool mendPdfTextFile(const QString& path);
// After painting on a printer: mends the file when the printer wrote a PDF file.
void mendPrinterPdf(const QPrinter& printer);

// The character a PDF's map should give for code point c drawn in family (empty: the printed CJK
// family): the ideograph for a radical or stroke that shares its glyph, a blank for a tab; c
// itself otherwise.
char32_t textCharFor(char32_t c, const QString& family = {});

} // namespace tp::report

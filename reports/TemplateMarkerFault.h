#pragma once

#include <QString>
#include <optional>

// What is wrong with the section markers of a report template, found before the template library reads it. The
// library parses and fills a section by calling itself once per level, so a template nested deep enough overflows
// the stack and takes the program down; and a section of rows inside a section of rows is filled once per row of
// every enclosing one, which runs for hours. Neither can be caught once the library has started.
struct TemplateMarkerFault
{
    int line = 0; // where the fault is, from 1
    QString text; // the officer's message, without the file's name
};

// Deeper than any template of ours needs (one level) or an officer would write, far below what the library's
// recursion can take on the stack of any thread.
constexpr int kMaxTemplateSectionDepth = 64;

// The first fault of the markers of `text` (marker names already in upper case) as the template library reads them:
// "{{" opens a marker and the first "}}" after it ends it, "{{!…}}" is a comment, "{{%…}}" a pragma. A section named
// `rowSection` repeats once per row and may not hold another. A template that changes the marker delimiters
// ({{=…=}}) is refused: ours never do, and every later marker would be read otherwise than here.
std::optional<TemplateMarkerFault>
FindTemplateMarkerFault(const QString& text, const QString& rowSection, int maxDepth = kMaxTemplateSectionDepth);

#pragma once

#include "models/common/ordered_map.h"

#include <QFuture>
#include <QToolButton>
#include <QVariant>

namespace plovar {

// A measure's most recent data, in the order it is listed: "Date" and the
// measure's values, shown in their ordinary text form.
using LatestData = models::OrderedMap<QVariant>;

// Text as Markdown shows it literally: every ASCII punctuation mark escaped
// and line breaks turned into blanks, so a value can neither format nor link.
QString escapeMarkdown(const QString &text);

// The explanation dialog's content as Markdown: the explanation (the app's
// own Markdown), the heading "**Most recent Data:**" and one bold-labelled
// line per entry, every entry but "Date" followed by a blank and the unit.
QString markdownDialogContent(const QString &explanation, const QString &unit,
                              const LatestData &latestData);

// The small red touch button beside a chart; a tap opens the explanation
// dialog with the title, the explanation and the latest data.
class TouchFingerOvalMarkdown : public QToolButton {
    Q_OBJECT
public:
    TouchFingerOvalMarkdown(const QString &title, const QString &explanation, const QString &unit,
                            const LatestData &latestData, QWidget *parent = nullptr);
};

TouchFingerOvalMarkdown *touchFingerOvalMarkdown(QWidget *context, const QString &title,
                                                 const QString &explanation, const QString &unit,
                                                 const LatestData &latestData);

// Opens the explanation dialog: the bold title, the content rendered from
// Markdown (raw HTML is not rendered, links are not opened) and "Close". The
// future finishes when it has closed.
QFuture<void> showMarkdownDialog(QWidget *context, const QString &title, const QString &explanation,
                                 const QString &unit, const LatestData &latestData);

} // namespace plovar

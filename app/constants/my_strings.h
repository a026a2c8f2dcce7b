#pragma once

#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace vantrel {

// The application's constant tables that are not plain texts.
class MyStrings
{
public:
    // The JPEG quality choices of the compression settings, in display order.
    static const QList<QPair<QString, int>> &imageQuality();
    // The label of the default choice ("中").
    static QString defaultImageQuality();

    // An address on the CDN of the backend: its base URL and the encoded
    // path joined by exactly one "/", however many either side brings.
    static QString cdnAddress(const QString &encodedPath);

    // Pictures and files on the CDN of the backend.
    static QString defaultWatermark();
    static QString loginCover();
    static QString customerBatchEnterTemplateFile();
    static QString filterExampleTxt();

    // Every match is removed from a title before it becomes part of a file or folder name.
    static const QRegularExpression &nameReplacePattern();
    // Name boxes refuse these characters as they are typed.
    static const QRegularExpression &namePattern();

    // The banks offered for a withdrawal account, in display order.
    static const QStringList &bankList();
};

} // namespace vantrel

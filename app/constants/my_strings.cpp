/*
 * Supplies fixed tables and patterns, built on first use and then shared by reference, and file
 * addresses built anew on each call from the CDN base URL the settings hold at that moment.
 */
#include "constants/my_strings.h"

#include "platform/app_settings.h"

#include <QUrl>

namespace vantrel {

const QList<QPair<QString, int>> &MyStrings::imageQuality()
{
    static const QList<QPair<QString, int>> table{
        {QStringLiteral("低"), 70},
        {QStringLiteral("中"), 80},
        {QStringLiteral("高"), 90},
    };
    return table;
}

QString MyStrings::defaultImageQuality()
{
    // Must equal one of the labels in imageQuality(); "中" stands for 80 there.
    return QStringLiteral("中");
}

QString MyStrings::cdnAddress(const QString &encodedPath)
{
    QString base = AppSettings::shared().cdnBaseUrl();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // Base "c//" and path "/a.png" give "c/a.png"; slashes inside the path stay.
    qsizetype skip = 0;
    while (skip < encodedPath.size() && encodedPath.at(skip) == QLatin1Char('/'))
        ++skip;
    return base + QLatin1Char('/') + encodedPath.mid(skip);
}

QString MyStrings::defaultWatermark()
{
    return cdnAddress(QStringLiteral("image/default_watermark.png"));
}

QString MyStrings::loginCover()
{
    return cdnAddress(QStringLiteral("image/login.jpg"));
}

QString MyStrings::customerBatchEnterTemplateFile()
{
    // cdnAddress encodes nothing itself, so the Chinese file name is percent-encoded first; the
    // result is plain ASCII, which makes fromLatin1 enough.
    return cdnAddress(QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("批量上传客户模板.xlsx"))));
}

QString MyStrings::filterExampleTxt()
{
    return cdnAddress(QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("分片示例文件.zip"))));
}

const QRegularExpression &MyStrings::nameReplacePattern()
{
    // A negated class: it matches a single character that is not listed, so removing the matches
    // turns "a b/c" into "abc".
    static const QRegularExpression pattern(QStringLiteral("[^\\x{4e00}-\\x{9fa5}a-zA-Z0-9_\\-.]"));
    return pattern;
}

const QRegularExpression &MyStrings::namePattern()
{
    static const QRegularExpression pattern(QStringLiteral("[&=/\\\\?]"));
    return pattern;
}

const QStringList &MyStrings::bankList()
{
    static const QStringList banks{
        QStringLiteral("中国银行"), QStringLiteral("工商银行"), QStringLiteral("建设银行"),
        QStringLiteral("农业银行"), QStringLiteral("招商银行"), QStringLiteral("交通银行"),
        QStringLiteral("民生银行"), QStringLiteral("中信银行"), QStringLiteral("浦发银行"),
        QStringLiteral("兴业银行"), QStringLiteral("光大银行"), QStringLiteral("广发银行"),
        QStringLiteral("平安银行"), QStringLiteral("北京银行"), QStringLiteral("华夏银行"),
        QStringLiteral("邮政储蓄银行"), QStringLiteral("宁波银行"), QStringLiteral("其他银行"),
    };
    return banks;
}

} // namespace vantrel

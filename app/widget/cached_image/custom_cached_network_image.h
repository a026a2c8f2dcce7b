#pragma once

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

class QGraphicsOpacityEffect;

namespace vantrel {

class CustomCacheManager;

enum class BoxFit { contain, cover, fill };

struct CachedImageOptions
{
    QString url;
    std::optional<qreal> requestWidth; // the width of the thumbnail to fetch
    std::optional<qreal> width;        // display size; none: the widget's own
    std::optional<qreal> height;
    BoxFit fit = BoxFit::cover;
    QWidget *placeholder = nullptr;    // shown while loading (taken over)
    int fadeOutMs = 300;               // the placeholder's fade when the picture arrives
    bool circular = false;             // clipped to a circle (avatars)
    qreal radius = 0;                  // else clipped to corners of this radius
};

// A picture from cloud storage: the thumbnail no wider than needed (and
// never wider than the picture itself), through the shared disk cache,
// decoded off the UI thread, with a small memory cache of decoded pictures.
class CustomCachedNetworkImage : public QWidget
{
    Q_OBJECT
public:
    explicit CustomCachedNetworkImage(CachedImageOptions options, QWidget *parent = nullptr,
                                      CustomCacheManager *cache = nullptr);
    ~CustomCachedNetworkImage() override;

    // The address that is fetched (and the cache's key).
    static QString addressFor(const QString &url, std::optional<qreal> requestWidth);
    // The picture's own width read from its address, when it carries one.
    static std::optional<int> ownWidthOf(const QString &url);

    QString address() const { return _address; }
    bool isLoaded() const { return !_image.isNull(); }
    bool hasFailed() const { return !_error.isEmpty(); }
    QString error() const { return _error; }
    QImage image() const { return _image; }

    QSize sizeHint() const override;

signals:
    void loaded();
    void failed(const QString &error);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _load();
    void _decode(const QString &path, const QByteArray &bytes);
    void _show(const QImage &image);
    void _fail(const QString &error);
    // A failed picture is asked for again when it is shown next, once the
    // failure is a little old.
    void _askAgainIfFailed();
    // The widget's size in device pixels while it is shown; none otherwise.
    QSize _screenBox() const;
    QString _cacheKey(QSize box) const;
    void _decodeAgainIfGrown();

    CachedImageOptions _options;
    QString _address;
    CustomCacheManager *_cache;
    QImage _image;
    QString _error;
    QPointer<QWidget> _placeholder;
    QFutureWatcher<QImage> *_watcher = nullptr;
    bool _loading = false;
    QElapsedTimer _failedAt;
    QSize _decodedBox; // the box the shown picture was sampled down for; none: whole
    struct ArrivedFile
    {
        QString path;
        QByteArray bytes;
    };
    std::optional<ArrivedFile> _arrivedUnsized; // fetched while shown without a size
};

} // namespace vantrel

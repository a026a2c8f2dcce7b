#pragma once

#include "controller/upload/upload_item.h"
#include "model/combo.h"
#include "platform/controller.h"
#include "platform/stored_keys.h"

#include <QPointer>
#include <QStringList>

#include <functional>

class QWidget;

namespace vantrel {

class Portfolio;

// An upload dialog's state: the chosen files, the quality (70, 80 or 90;
// 80 unless the store holds one of them) and the largest size in millions
// of pixels (5 unless the store holds one within 2 to 8). `upload` hands
// one item of the kind per file to the upload queue in one call.
class ShowcaseUploadController : public Controller
{
    Q_OBJECT
public:
    using HandOver = std::function<void(const QList<UploadItemPtr> &items)>;

    ~ShowcaseUploadController() override;

    void onReady() override;

    const QStringList &files() const { return _files; }
    int quality() const { return _quality; }
    int size() const { return _size; }
    void setQuality(int quality);
    void setSize(int size);
    // Reads the remembered quality and size.
    void initCompressParam();
    void remove(int index);
    // False (nothing queued) without files or when a file cannot be measured.
    bool upload();

    // Tests take the items instead of the queue.
    static void setHandOver(HandOver handOver);

signals:
    void changed();
    // The items went to the queue; the dialog closes.
    void handedOver();

protected:
    ShowcaseUploadController(UploadTarget target, int kind, StoredKey qualityKey, StoredKey sizeKey,
                             QWidget *dialog, QStringList files);

private:
    UploadTarget _target;
    int _kind;
    StoredKey _qualityKey;
    StoredKey _sizeKey;
    QPointer<QWidget> _dialog;
    QStringList _files;
    int _quality = 80;
    int _size = 5;
};

// The package's: kind 4, "comboCompressQuality" and "comboCompressSize".
class PhotoComboUploadController : public ShowcaseUploadController
{
    Q_OBJECT
public:
    PhotoComboUploadController(const Combo &combo, QWidget *dialog, QStringList files);
};

// The portfolio's: kind 3, "portCompressQuality" and "portCompressSize".
class PhotoPortUploadController : public ShowcaseUploadController
{
    Q_OBJECT
public:
    PhotoPortUploadController(const Portfolio &portfolio, QWidget *dialog, QStringList files);
};

} // namespace vantrel

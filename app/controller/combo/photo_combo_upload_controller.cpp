#include "controller/combo/photo_combo_upload_controller.h"

#include "controller/upload/upload_controller.h"
#include "controller/upload/upload_kind.h"
#include "platform/key_value_store.h"
#include "platform/stored_keys.h"

#include <QFileInfo>
#include <QWidget>

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

PhotoComboUploadController::HandOver &comboUploadHandOver()
{
    static PhotoComboUploadController::HandOver handOver;
    return handOver;
}

} // namespace

PhotoComboUploadController::PhotoComboUploadController(Combo combo, QWidget *dialog, QStringList files)
    : _combo(std::move(combo)), _dialog(dialog), _files(std::move(files))
{
}

PhotoComboUploadController::~PhotoComboUploadController() = default;

void PhotoComboUploadController::setHandOver(HandOver handOver)
{
    comboUploadHandOver() = std::move(handOver);
}

void PhotoComboUploadController::onReady()
{
    initCompressParam();
}

void PhotoComboUploadController::initCompressParam()
{
    KeyValueStore *store = KeyValueStore::shared();
    if (store) {
        const auto quality = store->value(StoredKeys::comboCompressQuality);
        if (quality.is_number_integer()) {
            const int q = quality.get<int>();
            if (q == 70 || q == 80 || q == 90)
                _quality = q;
        }
        // A stored size counts only within the range the dialog offers.
        const auto size = store->value(StoredKeys::comboCompressSize);
        if (size.is_number_integer()) {
            const int s = size.get<int>();
            _size = s >= 2 && s <= 8 ? s : 5;
        }
    }
    emit changed();
}

void PhotoComboUploadController::setQuality(int quality)
{
    if (quality != 70 && quality != 80 && quality != 90)
        return;
    _quality = quality;
    if (KeyValueStore *store = KeyValueStore::shared())
        store->setValue(StoredKeys::comboCompressQuality, quality);
    emit changed();
}

void PhotoComboUploadController::setSize(int size)
{
    _size = std::clamp(size, 2, 8);
    if (KeyValueStore *store = KeyValueStore::shared())
        store->setValue(StoredKeys::comboCompressSize, _size);
    emit changed();
}

void PhotoComboUploadController::remove(int index)
{
    if (index < 0 || index >= _files.size())
        return;
    _files.removeAt(index);
    emit changed();
}

bool PhotoComboUploadController::upload()
{
    QList<UploadItemPtr> items;
    for (const QString &path : _files) {
        const QFileInfo info(path);
        if (!info.isFile())
            return false;
        auto item = std::make_shared<UploadItem>();
        item->type = UploadKind::combo;
        item->target = UploadTarget::of(_combo);
        item->name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        item->file = path;
        item->fileSize = info.size();
        item->quality = _quality;
        item->size = qint64(_size) * 1'000'000;
        item->status = UploadStatus::wait;
        items << item;
    }
    if (items.isEmpty())
        return false;
    if (comboUploadHandOver())
        comboUploadHandOver()(items);
    else if (UploadController *queue = UploadController::find())
        queue->addList(items);
    emit handedOver();
    return true;
}

} // namespace vantrel

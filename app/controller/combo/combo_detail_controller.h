#pragma once

#include "controller/combo/showcase_photo_source.h"
#include "controller/main/permission_keys.h"
#include "main/event_bus.h"
#include "model/combo.h"
#include "model/combo_category.h"
#include "model/combo_sku.h"
#include "model/combo_spec.h"
#include "model/combo_tag.h"
#include "model/json.h"
#include "model/photo_combo.h"
#include "platform/controller.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace vantrel {

class Storage;

// What the package editor's form shows and the save sends. The boxes with
// a check keep their text as typed, so that what is on screen is what is
// saved; amounts are cents.
struct ComboForm
{
    QString title;
    QString priceText; // yuan as typed
    qint64 priceDiscuss = 0;
    qint64 status = 0;
    qint64 isMultiple = 0;
    QString duration;
    QString draftText;
    qint64 draftFree = 0;
    QString finalText;
    qint64 isOfferClothing = 0;
    std::optional<qint64> clothingNum;
    qint64 isOfferMake = 0;
    qint64 isOfferAlbum = 0;
    QString address;
    QString desc;
    QString tips;
    qint64 isPublic = 0;
    bool markCheck = false;
    qint64 watermarkType = 1;
    qint64 watermarkOpacity = 30;
    std::optional<QString> watermark; // key of a mark uploaded while the page is open
    QString watermarkFile;            // its local file, for the preview
    qint64 needPay = 1;               // 1 none, 2 deposit, 3 in full
    std::optional<qint64> payRate;
    QString depositText; // yuan as typed
    bool payDeposit = false;
};

// The package editor's state (registered under "id-" + the package id):
// the package, the edited values, categories and tags, option groups and
// SKUs, and the sample photos with their selection. While there are
// unsaved edits, a reload of the package (every "comboUpdated", also the
// upload queue's) refreshes only the cover and the photo count; the edits
// stay as typed.
class ComboDetailController : public Controller, public ShowcasePhotoSource
{
    Q_OBJECT
public:
    using PermissionTest = std::function<bool(PermissionKey key)>;
    using StorageSetup = std::function<void(Storage &)>;
    static constexpr int maxSpecs = 5;
    static constexpr qint64 maxWatermarkBytes = 200000;

    explicit ComboDetailController(const Combo &combo);
    ~ComboDetailController() override;

    void onInit() override;
    void onClose() override;

    qint64 comboId() const { return _combo.id; }
    const Combo &combo() const { return _combo; }
    ComboForm &form() { return _form; }
    const ComboForm &form() const { return _form; }
    bool isLoading() const { return _isLoading; }
    bool isEdited() const { return _isEdited; }
    // Sets the flag and tells the views (no rebuild of the form).
    void markEdited();
    // The views rebuild (after a change that shows elsewhere).
    void refresh();

    const QList<ComboCategory> &catList() const { return _catList; }
    const QList<qint64> &catIds() const { return _catIds; }
    const QList<ComboTag> &tagList() const { return _tagList; }
    const QList<qint64> &tagIds() const { return _tagIds; }
    QList<ComboSpec> &specList() { return _specList; }
    QList<ComboSku> &skuList() { return _skuList; }
    const QList<PhotoCombo> &photoList() const { return _photoList; }
    const QList<qint64> &selectedIds() const { return _selectedIds; }
    bool isSelected(int index) const override;
    int photoCount() const override { return int(_photoList.size()); }
    const ShowcasePhoto *photoAt(int index) const override;

    // Reads. Each read carries a generation; a reload asked while one runs
    // is run once after it (the reads coalesce).
    void loadCombo();
    void loadCatList();
    void loadPhotos();

    void changeCategory(qint64 id);
    void changeTag(qint64 id);

    // The SKUs of the option groups with values, from `old`: every
    // combination, the first option group varying slowest; a combination
    // takes id, price, default and shelf state of the first old SKU that
    // holds all its items (in any order); at most one default, on sale.
    static QList<ComboSku> regenerateSkus(const QList<ComboSpec> &specs, const QList<ComboSku> &old);
    // Rebuilds skuList from specList and marks the form edited.
    void updateSkuList();
    // A value of the option group at `specIndex` written at once (a new one,
    // or the text of the value at `valueIndex`; its id is sent only when it
    // has one), then the SKUs; `done` tells whether it was stored.
    void saveSpecValue(int specIndex, const QString &text, std::optional<int> valueIndex,
                       std::function<void(bool ok)> done);
    void removeSpecValue(int specIndex, int valueIndex, std::function<void(bool ok)> done);
    // The studio's option groups (for the selector) and their writes.
    void loadStudioSpecs(std::function<void(QList<ComboSpec>)> done);
    void saveStudioSpec(const QString &title, std::optional<qint64> id, std::function<void(bool ok)> done);
    void removeStudioSpec(qint64 id, std::function<void(bool ok)> done);
    // The option groups of a SKU list, in the order they first appear.
    static QList<ComboSpec> specsFromSkus(const QList<ComboSku> &skus, QList<ComboSpec> into = {});
    // "0 when it cannot be read": the cents of a yuan text.
    static qint64 centsOf(const QString &yuanText);
    // A price in cents as a box shows it: empty below one cent when `blankZero`.
    static QString priceTextOf(qint64 cents, bool blankZero);

    // The first failed check of the form's fields and of the save, in the
    // order the user meets them: (title, content); none when all pass.
    struct Refusal
    {
        QString title;
        QString content;
    };
    std::optional<Refusal> fieldRefusal() const;
    std::optional<Refusal> saveRefusal() const;
    // The request body in its fixed key order.
    Json saveBody() const;
    // Checks (fields first unless `fieldsChecked`), then sends; a failed
    // check shows its bar and sends nothing. One save at a time.
    void save(std::function<void(bool ok)> done, bool fieldsChecked = false);
    bool isSaving() const { return _saving; }

    // The cropped cover: decoded for its size, put under
    // "photo/combo/<id>_<uuid32>-WxH-.jpg", registered, then "comboUpdated".
    void uploadCover(const QByteArray &bytes, std::function<void(bool ok)> done = {});
    static QString coverKey(qint64 comboId, const QString &uuid32, int width, int height);
    // A custom watermark file (under 200,000 bytes): put, then kept as the
    // form's watermark; "水印上传失败" when the put fails.
    void uploadWatermark(const QString &file, std::function<void(bool ok)> done = {});
    static QString watermarkKey(qint64 comboId, const QString &file, qint64 ms, int width, int height);

    // Photos and their selection.
    void select(int index);
    void selectMulti(int index);
    void selectContinuously(int index);
    void selectAll();
    void selectRange(int first, int last);
    void reorder(int from, int to);
    void reorderToTop(qint64 photoId);
    void reorderByName(std::function<void()> done = {});
    // Removes the selected photos (the view asks first).
    void deleteSelected(std::function<void(bool ok)> done = {});
    void addPhotoItem(const PhotoCombo &photo);

    // The preview's cover section and its double-click memory.
    bool showCover = true;
    qint64 lastTapTime = 0;
    qint64 lastTapPhotoId = 0;

    bool hasPermission(PermissionKey key, bool report = false) const;
    void setPermissionTest(PermissionTest test) { _permissionTest = std::move(test); }
    void setStorageSetup(StorageSetup setup) { _storageSetup = std::move(setup); }

signals:
    void changed();
    void editedChanged(bool edited);
    void photosChanged();
    void skusChanged();
    // A value of the form was replaced by a read (the boxes take it).
    void formReloaded();

private:
    void _initSetting();
    void _loadTags();
    void _applyCombo(const Combo &combo, const QList<ComboSku> &skus);
    void _setSelection(QList<qint64> ids);

    Combo _combo;
    ComboForm _form;
    bool _isLoading = true;
    bool _isEdited = false;
    bool _saving = false;
    QList<ComboCategory> _catList;
    QList<qint64> _catIds;
    QList<ComboTag> _tagList;
    QList<qint64> _tagIds;
    QList<ComboSpec> _specList;
    QList<ComboSku> _skuList;
    QList<PhotoCombo> _photoList;
    QList<qint64> _selectedIds;
    quint64 _comboGeneration = 0;
    quint64 _tagGeneration = 0;
    quint64 _photoGeneration = 0;
    bool _comboReading = false;
    bool _comboAgain = false;
    std::vector<EventBus::ListenerId> _listeners;
    PermissionTest _permissionTest;
    StorageSetup _storageSetup;
};

} // namespace vantrel

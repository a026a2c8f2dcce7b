#pragma once

#include "controller/combo/showcase_record_editor.h"
#include "model/combo.h"
#include "model/combo_category.h"
#include "model/combo_sku.h"
#include "model/combo_spec.h"
#include "model/combo_tag.h"
#include "model/json.h"
#include "model/photo_combo.h"
#include "service/combo_category_service.h"
#include "service/combo_tag_service.h"
#include "service/photo_combo_service.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace vantrel {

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

struct ComboEditorKind
{
    using Photo = PhotoCombo;
    using Category = ComboCategory;
    using Tag = ComboTag;
    using PhotoService = PhotoComboService;
    using CategoryService = ComboCategoryService;
    using TagService = ComboTagService;
    static constexpr EventName updated = Events::comboUpdated;
    static constexpr EventName uploaded = Events::uploadComboSuccess;
    static QString uploadOwnerKey() { return QStringLiteral("comboId"); }
};

// The package editor's state (registered under "id-" + the package id):
// the package, the edited values, categories and tags, option groups and
// SKUs, and the sample photos with their selection. While there are
// unsaved edits, a reload of the package (every "comboUpdated", also the
// upload queue's) refreshes only the cover and the photo count; the edits
// stay as typed.
class ComboDetailController : public ShowcaseRecordEditor<ComboEditorKind>
{
    Q_OBJECT
public:
    static constexpr int maxSpecs = 5;

    explicit ComboDetailController(const Combo &combo);
    ~ComboDetailController() override;

    qint64 comboId() const { return _combo.id; }
    const Combo &combo() const { return _combo; }
    ComboForm &form() { return _form; }
    const ComboForm &form() const { return _form; }
    QString recordTitle() const override { return _combo.title; }
    QString recordCover() const override;
    qint64 storedPhotoCount() const override { return _combo.photoCount; }

    QList<ComboSpec> &specList() { return _specList; }
    QList<ComboSku> &skuList() { return _skuList; }

    // Reads. Each read carries a generation; a reload asked while one runs
    // is run once after it (the reads coalesce).
    void loadCombo() { loadRecord(); }

    // The SKUs of the option groups with values, from `old`: every
    // combination, the first option group varying slowest; a combination
    // takes id, price, default and shelf state of the first old SKU that
    // holds all its items (in any order); at most one default, on sale.
    static QList<ComboSku> regenerateSkus(const QList<ComboSpec> &specs, const QList<ComboSku> &old);
    // Rebuilds skuList from specList and marks the form edited.
    void updateSkuList();
    // A value of the option group at `specIndex` written at once (a new one,
    // or the text of the value at `valueIndex`; its id is sent only when it
    // has one), then the SKUs; `done` hears the write's ending. A value
    // found stored after a lost answer is taken from a fresh read.
    void saveSpecValue(int specIndex, const QString &text, std::optional<int> valueIndex, Ended done);
    void removeSpecValue(int specIndex, int valueIndex, Ended done);
    // The studio's option groups (for the selector) and their writes.
    void loadStudioSpecs(Done<QList<ComboSpec>> done);
    void saveStudioSpec(const QString &title, std::optional<qint64> id, Ended done);
    void removeStudioSpec(qint64 id, Ended done);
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
    // check shows its bar and sends nothing.
    void save(Ended done, bool fieldsChecked);
    void save(Ended done) override { save(std::move(done), false); }

    // The cropped cover: decoded for its size, put under
    // "photo/combo/<id>_<uuid32>-WxH-.jpg", then registered (the package is
    // read again after it, "comboUpdated").
    void uploadCover(const QByteArray &bytes, Ended done = {});
    static QString coverKey(qint64 comboId, const QString &uuid32, int width, int height);
    // A custom watermark file is kept as the form's watermark.
    static QString watermarkKey(qint64 comboId, const QString &file, qint64 ms, int width, int height);

signals:
    void skusChanged();

private:
    // The value `content` of the option group `title` as the backend holds
    // it now, put in place of the one at `valueIndex` (or added).
    void _applySpecValue(const QString &title, const ComboSpecVal &value, std::optional<int> valueIndex);
    void _initSetting();
    void _applyCombo(const Combo &combo, const QList<ComboSku> &skus);
    void _readRecord(quint64 generation) override;
    qint64 _ownerId() const override { return _combo.id; }
    QString _markKey(const QString &file, qint64 ms, const QSize &size) const override;
    void _keepMark(const QString &key, const QString &file) override;

    Combo _combo;
    ComboForm _form;
    QList<ComboSpec> _specList;
    QList<ComboSku> _skuList;
};

} // namespace vantrel

#pragma once

#include "controller/combo/showcase_photo_source.h"
#include "controller/main/permission_keys.h"
#include "main/event_bus.h"
#include "model/json.h"
#include "model/photo_port.h"
#include "model/portfolio.h"
#include "model/portfolio_category.h"
#include "model/portfolio_tag.h"
#include "platform/controller.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace vantrel {

class Storage;

// The portfolio editor's state (registered under "id-" + the portfolio
// id): the record, the edited values, categories and tags, and the photos
// with their selection. While there are unsaved edits, a reload of the
// record (every "portfolioUpdated", also the upload queue's) refreshes only
// the cover and the photo count, so that "保存" sends what is on screen.
class PortfolioDetailController : public Controller, public ShowcasePhotoSource
{
    Q_OBJECT
public:
    using PermissionTest = std::function<bool(PermissionKey key)>;
    using StorageSetup = std::function<void(Storage &)>;
    static constexpr int photoLimit = 1000;
    static constexpr qint64 maxWatermarkBytes = 200000;

    explicit PortfolioDetailController(const Portfolio &portfolio);
    ~PortfolioDetailController() override;

    void onInit() override;
    void onClose() override;

    qint64 portfolioId() const { return _portfolio.id; }
    const Portfolio &portfolio() const { return _portfolio; }
    bool isLoading() const { return _isLoading; }
    bool isEdited() const { return _isEdited; }
    void markEdited();
    void refresh() { emit changed(); }

    // The edited values (the settings view writes them and calls markEdited).
    QString title;
    QString desc;
    bool watermarkCheck = false;
    qint64 watermarkType = 1;
    qint64 watermarkOpacity = 30;
    QString watermarkFile;           // shown in the sample once stored
    std::optional<QString> watermark; // key of a mark uploaded in this editor
    bool captureCheck = false;
    bool publicCheck = true;
    bool downEnable = false;
    qint64 displayMode = 1;
    // The switch off forgets the uploaded mark and puts type and opacity back.
    void setWatermarkCheck(bool on);

    const QList<PortfolioCategory> &catList() const { return _catList; }
    const QList<qint64> &catIds() const { return _catIds; }
    const QList<PortfolioTag> &tagList() const { return _tagList; }
    const QList<qint64> &tagIds() const { return _tagIds; }
    const QList<PhotoPort> &photos() const { return _photos; }
    const QList<qint64> &selectedIds() const { return _selectedIds; }
    QList<PhotoPort> selectedPhotos() const;

    int photoCount() const override { return int(_photos.size()); }
    const ShowcasePhoto *photoAt(int index) const override;
    bool isSelected(int index) const override;

    void loadPortfolio();
    void loadCatList();
    void loadPhotos();

    void changeCategory(qint64 id);
    void changeTag(qint64 id);

    // Name and description must not be blank: the message of the first that is.
    std::optional<QString> formRefusal() const;
    // The save form in its fixed key order.
    Json saveBody() const;
    // Checks the permission and the form, then sends; one save at a time.
    void save(std::function<void(bool ok)> done = {});
    bool isSaving() const { return _saving; }

    // A custom mark under 200,000 bytes, jpg/jpeg/png: decoded, put, then
    // kept and shown; "水印上传失败" when the token, the decoding or the put
    // fails (the old key stays).
    void uploadWatermark(const QString &file, std::function<void(bool ok)> done = {});
    static QString watermarkKey(qint64 portfolioId, const QString &file, qint64 ms, int width, int height);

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
    void setCover(const PhotoPort &photo, std::function<void(bool ok)> done = {});
    void addPhotoItem(const PhotoPort &photo);
    // After a deletion elsewhere (the viewer): the selection goes, photos
    // and record are read again.
    void photosRemovedElsewhere();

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
    // The edited values were replaced by a read.
    void formReloaded();

private:
    void _initSetting();
    void _loadTags();
    void _applyPortfolio(const Portfolio &portfolio);
    void _keepSelection();

    Portfolio _portfolio;
    bool _isLoading = true;
    bool _isEdited = false;
    bool _saving = false;
    QList<PortfolioCategory> _catList;
    QList<qint64> _catIds;
    QList<PortfolioTag> _tagList;
    QList<qint64> _tagIds;
    QList<PhotoPort> _photos;
    QList<qint64> _selectedIds;
    quint64 _portfolioGeneration = 0;
    quint64 _tagGeneration = 0;
    quint64 _photoGeneration = 0;
    std::vector<EventBus::ListenerId> _listeners;
    PermissionTest _permissionTest;
    StorageSetup _storageSetup;
};

} // namespace vantrel

#pragma once

#include "controller/combo/showcase_editor_controller.h"
#include "controller/combo/showcase_order.h"
#include "platform/events.h"
#include "service/call_status.h"
#include "utils/clock.h"
#include "widget/view_util.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <algorithm>
#include <functional>
#include <optional>

namespace vantrel {

// The part of an editor that depends only on what kind of showcase record
// it edits: its photo, category and tag records, the services that read and
// write them, the record's update event and the upload queue's event for a
// photo added to it. `Kind` names them:
//   using Photo, Category, Tag, PhotoService, CategoryService, TagService;
//   static constexpr EventName updated, uploaded;
//   static QString uploadOwnerKey(); // the owner's id in the upload event
template <class Kind> class ShowcaseRecordEditor : public ShowcaseEditorController
{
public:
    using Photo = typename Kind::Photo;
    using Category = typename Kind::Category;
    using Tag = typename Kind::Tag;

    // Listens for updates of the record and photos the upload queue adds to
    // it, then reads the record, the categories and the photos.
    void onInit() override
    {
        _listeners.push_back(bus().on(Kind::updated, [this](const QVariant &id) {
            if (id.isValid() && id.toLongLong() == _ownerId())
                loadRecord();
        }, this));
        _listeners.push_back(bus().on(Kind::uploaded, [this](const QVariant &argument) {
            const QVariantMap map = argument.toMap();
            if (map.value(Kind::uploadOwnerKey()).toLongLong() != _ownerId())
                return;
            const QVariant photo = map.value(QStringLiteral("photo"));
            if (photo.canConvert<Photo>())
                addPhotoItem(photo.value<Photo>());
            // Registered, its answer lost, then found: the photos are read.
            else
                loadPhotos();
        }, this));
        _listeners.push_back(bus().on(Events::showcasePhotosChanged, [this](const QVariant &owner) {
            if (owner.toLongLong() == _ownerId())
                loadPhotos();
        }, this));
        loadRecord();
        loadCatList();
        loadPhotos();
    }

    const QList<Category> &catList() const { return _catList; }
    const QList<Tag> &tagList() const { return _tagList; }
    const QList<Photo> &photos() const { return _photos; }

    QList<Choice> catChoices() const override { return _choicesOf(_catList); }
    QList<Choice> tagChoices() const override { return _choicesOf(_tagList); }

    int photoCount() const override { return int(_photos.size()); }
    const ShowcasePhoto *photoAt(int index) const override
    {
        return index >= 0 && index < _photos.size() ? &_photos[index] : nullptr;
    }

    void loadCatList() override
    {
        typename Kind::CategoryService().getList(this, [this](QList<Category> cats, const CallStatus &status) {
            if (!_partRead(Part::categories, status))
                return;
            _catList = std::move(cats);
            emit changed();
        });
    }

    void loadPhotos() override
    {
        const quint64 generation = _nextPhotoGeneration();
        typename Kind::PhotoService().getList(_ownerId(), 0, photoLimit, this,
                                              [this, generation](QList<Photo> photos, const CallStatus &status) {
                                                  if (!_isCurrentPhotos(generation))
                                                      return;
                                                  if (!_partRead(Part::photos, status))
                                                      return;
                                                  _photos = std::move(photos);
                                                  // The selection is kept by id, for the photos still there.
                                                  _keepSelection();
                                                  emit photosChanged();
                                              });
    }

    void addPhotoItem(const Photo &photo)
    {
        // A reload may have brought it already.
        if (_holdsPhoto(photo.id))
            return;
        _photos.prepend(photo);
        _photoAdded();
    }

    // A custom mark under 200,000 bytes, jpg/jpeg/png: checked, put, then
    // kept and shown; "水印上传失败" when the decoding or the put fails (the
    // old key stays).
    void uploadWatermark(const QString &file, std::function<void(bool ok)> done = {})
    {
        const auto keyOf = [this, file](const QSize &size) {
            return _markKey(file, Clock::now().toMSecsSinceEpoch(), size);
        };
        _putWatermark(file, keyOf, [this, file, done](std::optional<QString> stored) {
            if (stored) {
                _keepMark(*stored, file);
                markEdited();
                emit changed();
            }
            if (done)
                done(stored.has_value());
        });
    }

protected:
    using ShowcaseEditorController::ShowcaseEditorController;

    // The checks every save passes first: the permission, and every part
    // read. True after `done` was told of the refusal.
    bool _saveRefused(const Ended &done)
    {
        if (mayManage() && !_refusedUnread())
            return false;
        _refuseHere(done);
        return true;
    }
    // A save's ending. Done: `stored` takes the record the backend stored
    // (and marks the edits saved), then "已保存" is shown. Settled (found
    // stored after its answer was lost): the edits are saved and `settled`
    // runs; the record is read again on the update event the save touches,
    // so the title bar and the form show what the backend holds. Otherwise
    // the form stays as typed. `done` is told the ending either way.
    template <class Record>
    WriteDone<Record> _saveAnswer(std::function<void(const Record &)> stored, std::function<void()> settled,
                                  Ended done)
    {
        return [this, stored, settled, done](const Written<Record> &written) {
            switch (written.ending) {
            case WriteEnding::Done:
                stored(*written.value);
                ViewUtil::showGlobalInfoBar(QStringLiteral("已保存"), {}, InfoBarSeverity::success);
                break;
            case WriteEnding::Settled:
                _saved();
                settled();
                break;
            case WriteEnding::Refused:
            case WriteEnding::NotArrived:
            case WriteEnding::StillUnknown:
                break;
            }
            if (done)
                done(written.ending);
        };
    }

    // The id of the record edited.
    virtual qint64 _ownerId() const = 0;
    // The key a custom mark of this size is put under, and where the kind
    // keeps the stored key and its file.
    virtual QString _markKey(const QString &file, qint64 ms, const QSize &size) const = 0;
    virtual void _keepMark(const QString &key, const QString &file) = 0;

    // A read of the record while edits are unsaved: the edits stay as typed,
    // and what the page shows of the record besides the form (its cover and
    // counts) follows the backend. False when the read may refill the form.
    template <class Record> bool _keepEditsOver(Record &held, const Record &read)
    {
        if (!_isEdited || _isLoading || !_formRead)
            return false;
        held.cover = read.cover;
        held.photoCount = read.photoCount;
        held.size = read.size;
        emit changed();
        return true;
    }

    // The ticked tags that are listed (a ticked tag of an unticked category
    // stays ticked but is not sent).
    QList<qint64> _listedTagIds() const
    {
        QList<qint64> ids;
        for (const Tag &tag : _tagList)
            if (_tagIds.contains(tag.id))
                ids << tag.id;
        return ids;
    }

    void _readTags(quint64 generation) override
    {
        typename Kind::TagService().getListByCats(_catIds, this,
                                                  [this, generation](QList<Tag> tags, const CallStatus &status) {
                                                      if (!_isCurrentTags(generation))
                                                          return;
                                                      // The save sends the ticked tags that are listed:
                                                      // a list not read would drop them all.
                                                      if (!_partRead(Part::tags, status))
                                                          return;
                                                      _tagList = std::move(tags);
                                                      emit changed();
                                                  });
    }
    void _clearTags() override { _tagList.clear(); }

    ShowcasePhoto *_photoRef(int index) override { return &_photos[index]; }
    void _sortPhotos() override { ShowcaseOrder::sort(_photos); }
    void _erasePhotos(const QList<qint64> &ids) override
    {
        _photos.erase(std::remove_if(_photos.begin(), _photos.end(),
                                     [&ids](const Photo &p) { return ids.contains(p.id); }),
                      _photos.end());
    }
    void _sendReorder(qint64 movedId, qint64 targetId, WriteDone<> done) override
    {
        typename Kind::PhotoService().reorder(_ownerId(), movedId, targetId, this, std::move(done));
    }
    void _sendReorderByName(WriteDone<> done) override
    {
        typename Kind::PhotoService().reorderByName(_ownerId(), this, std::move(done));
    }
    void _sendRemove(const QList<qint64> &ids, WriteDone<> done) override
    {
        typename Kind::PhotoService().remove(_ownerId(), ids, this, std::move(done));
    }

    QList<Category> _catList;
    QList<Tag> _tagList;
    QList<Photo> _photos;

private:
    template <class Item> static QList<Choice> _choicesOf(const QList<Item> &items)
    {
        QList<Choice> choices;
        for (const Item &item : items)
            choices.append({item.id, item.title});
        return choices;
    }
};

} // namespace vantrel

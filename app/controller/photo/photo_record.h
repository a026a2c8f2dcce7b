#pragma once

#include "model/photo_draft.h"
#include "model/photo_final.h"
#include "model/photo_trailer.h"

#include <QList>

#include <memory>
#include <variant>

namespace vantrel {

// One photo of a photo tab: a draft (drafts and picks), a final or a
// trailer. The tabs and their views share the records by reference; a
// record that is read again is replaced by a new one.
using PhotoRecord = std::variant<PhotoDraft, PhotoFinal, PhotoTrailer>;
using PhotoRecordPtr = std::shared_ptr<const PhotoRecord>;
using PhotoRecords = QList<PhotoRecordPtr>;

// The fields every kind has.
const ProjectPhoto &photoOf(const PhotoRecord &record);
// The draft of a drafts or picks record; null for the other kinds.
const PhotoDraft *draftOf(const PhotoRecord &record);
// A shared record holding a copy of this one.
template <class T> PhotoRecordPtr makePhotoRecord(T photo)
{
    return std::make_shared<const PhotoRecord>(std::move(photo));
}

} // namespace vantrel

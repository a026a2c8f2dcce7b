#pragma once

namespace vantrel {

class ShowcasePhoto;

// What the editors' photo grids read of their controller: the loaded
// photos in display order and which are selected.
class ShowcasePhotoSource
{
public:
    virtual ~ShowcasePhotoSource() = default;
    virtual int photoCount() const = 0;
    // Null outside the list.
    virtual const ShowcasePhoto *photoAt(int index) const = 0;
    virtual bool isSelected(int index) const = 0;
};

} // namespace vantrel

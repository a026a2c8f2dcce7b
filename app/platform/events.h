#pragma once

#include "platform/declared_name.h"

namespace vantrel {

struct Events;
using EventName = DeclaredName<Events>;

// Every named event of the application's bus, declared once. A feature that
// announces something new adds its name here.
struct Events
{
    static constexpr EventName projectCreated{"projectCreated"};
    static constexpr EventName projectUpdated{"projectUpdated"};
    static constexpr EventName projectDeleted{"projectDeleted"};
    static constexpr EventName projectUnDeleted{"projectUnDeleted"};
    static constexpr EventName projectGroupCreated{"projectGroupCreated"};
    static constexpr EventName refreshProject{"refreshProject"};
    // The customers picking a project changed (argument: {"value": project id}).
    static constexpr EventName projectUsersUpdated{"projectUsersUpdated"};
    // The open project page: its settings were saved, its settings tab is
    // asked to move, its thumbnails are resized, the page opened or closed.
    static constexpr EventName projectSettingUpdated{"projectSettingUpdated"};
    static constexpr EventName projectSettingTabChanged{"projectSettingTabChanged"};
    // A picking preset was saved; the preset list reloads.
    static constexpr EventName globalSettingUpdated{"globalSettingUpdated"};
    static constexpr EventName columnNumChanged{"columnNumChanged"};
    static constexpr EventName projectDetailPageOpen{"projectDetailPageOpen"};
    static constexpr EventName portfolioUpdated{"portfolioUpdated"};
    static constexpr EventName comboUpdated{"comboUpdated"};
    static constexpr EventName planUpdated{"planUpdated"};
    static constexpr EventName daySettingUpdated{"daySettingUpdated"};
    static constexpr EventName scheduleSettingUpdated{"scheduleSettingUpdated"};
    static constexpr EventName reservationCreated{"reservationCreated"};
    static constexpr EventName reservationHandled{"reservationHandled"};
    // The customer register: a customer was registered, changed, merged or
    // deleted, or its consumption records changed (argument: the customer's
    // id; none when the register as a whole is to be read again); the
    // studio's customer dictionary changed; the unregistered visitors changed.
    static constexpr EventName customerUpdated{"customerUpdated"};
    static constexpr EventName customerDictUpdated{"customerDictUpdated"};
    static constexpr EventName customerVisitorsUpdated{"customerVisitorsUpdated"};
    static constexpr EventName photogUpdated{"photogUpdated"};
    // The studio's reminders through the official account were switched.
    static constexpr EventName mpUpdated{"mpUpdated"};
    static constexpr EventName staffRoleUpdated{"staffRoleUpdated"};
    // A staff member's permissions were read anew (the menus follow).
    static constexpr EventName permissionsRead{"permissionsRead"};
    static constexpr EventName authUpdated{"authUpdated"};
    static constexpr EventName storageUpdated{"storageUpdated"};
    static constexpr EventName storagePackUpdated{"storagePackUpdated"};
    // A photo of the kind was put and registered.
    static constexpr EventName uploadTrailerSuccess{"uploadTrailerSuccess"};
    static constexpr EventName uploadDraftSuccess{"uploadDraftSuccess"};
    static constexpr EventName uploadFinalSuccess{"uploadFinalSuccess"};
    static constexpr EventName uploadPortSuccess{"uploadPortSuccess"};
    static constexpr EventName uploadComboSuccess{"uploadComboSuccess"};
    // The photo viewer changed one photo (argument: its id).
    static constexpr EventName itemUpdated{"itemUpdated"};
    // The FTP receiver: it listens (argument: the save folder's path), a
    // file is coming in, ended without being stored, or was stored
    // (argument: its local path), it stopped.
    static constexpr EventName ftpStarted{"ftpStarted"};
    static constexpr EventName ftpTransferStarted{"ftpTransferStarted"};
    static constexpr EventName ftpTransferDropped{"ftpTransferDropped"};
    static constexpr EventName ftpTransferComplete{"ftpTransferComplete"};
    static constexpr EventName ftpStop{"ftpStop"};
    // The team: a role (argument: the Role) or a member changed.
    static constexpr EventName roleCreated{"roleCreated"};
    static constexpr EventName roleUpdated{"roleUpdated"};
    static constexpr EventName roleDeleted{"roleDeleted"};
    static constexpr EventName staffDeleted{"staffDeleted"};
    static constexpr EventName staffCreated{"staffCreated"};
    static constexpr EventName staffUpdated{"staffUpdated"};
    // Packages and portfolios: a card's record went (argument: its id), a
    // showcase category or an item's filing changed, an editor's preview
    // was widened or narrowed.
    static constexpr EventName comboDeleted{"comboDeleted"};
    static constexpr EventName portfolioDeleted{"portfolioDeleted"};
    static constexpr EventName catChanged{"catChanged"};
    static constexpr EventName comboExpandChanged{"comboExpandChanged"};
    static constexpr EventName portfolioExpandChanged{"portfolioExpandChanged"};
    // A package or a portfolio was made, moved or deleted: its pane reads
    // its list again.
    static constexpr EventName comboListChanged{"comboListChanged"};
    static constexpr EventName portfolioListChanged{"portfolioListChanged"};
    // A tag of packages or portfolios was made, renamed, removed or moved.
    static constexpr EventName showcaseTagChanged{"showcaseTagChanged"};
    // The sample photos of a package or a portfolio were removed or moved
    // (argument: the owner's id); its editor reads them again.
    static constexpr EventName showcasePhotosChanged{"showcasePhotosChanged"};
    // A sample photo's registration ended (argument: the owner's id). The
    // upload queue tells the screens what it added in its own flush, so
    // nothing reads again per photo.
    static constexpr EventName showcasePhotoRegistered{"showcasePhotoRegistered"};
    // The studio's option groups of packages or their values changed.
    static constexpr EventName comboSpecChanged{"comboSpecChanged"};
    // The preset of new packages or of new portfolios was saved.
    static constexpr EventName showcasePresetSaved{"showcasePresetSaved"};
    // The mini-program home: its settings, its banners or its team members
    // were saved.
    static constexpr EventName photogHomeUpdated{"photogHomeUpdated"};
    static constexpr EventName homeSwipersChanged{"homeSwipersChanged"};
    static constexpr EventName homeMembersChanged{"homeMembersChanged"};
    // A group project was renamed, reordered or changed (argument: the map
    // {"value": group id}), or moved to the recycle bin (the same map).
    static constexpr EventName projectGroupUpdated{"projectGroupUpdated"};
    static constexpr EventName projectGroupDeleted{"projectGroupDeleted"};
    // The wallet pane was refreshed; its income lists load their first page.
    static constexpr EventName walletPaneRefresh{"walletPaneRefresh"};
    // A project's photos changed: marked, picked, remarked, removed, or
    // copied in from the trailers (argument: the project's id). Its photo
    // tabs read them again, keeping the selection of those still there.
    static constexpr EventName projectPhotosUpdated{"projectPhotosUpdated"};
    // A project's draft folders changed (argument: the project's id).
    static constexpr EventName draftFoldersUpdated{"draftFoldersUpdated"};
    // The studio's project tags ("栏目") changed: one was made, renamed,
    // moved or deleted. The tag lists read them again.
    static constexpr EventName projectTagsUpdated{"projectTagsUpdated"};
    // The tags filed on a project or a group project changed: the tag bars,
    // the tags' counts and the lists filtered by a tag read again.
    static constexpr EventName projectTagMapUpdated{"projectTagMapUpdated"};
};

} // namespace vantrel

# Debian packages of an installed build (scripts/package makes them from the
# Release build): vantrel, the application, and vantrel-standin, the local
# stand-in of the backend for trying and testing. Their library dependencies
# are computed from the binaries (dpkg-shlibdeps); what the programs load
# by name at run time is listed by hand below.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VENDOR "Vantrel")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VANTREL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.vantrel.com")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL app standin)
set(CPACK_DEB_COMPONENT_INSTALL ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VANTREL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

set(CPACK_DEBIAN_APP_PACKAGE_NAME vantrel)
set(CPACK_DEBIAN_APP_PACKAGE_SECTION graphics)
# Loaded by name, not linked: the Chinese screens' font, the image plugins
# for the backend's WebP pictures, and the spreadsheet, zip and QR code
# libraries the application opens on first use. The credential store keeps
# the session token in a keyring when one runs; without one the token lasts
# a run.
set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS "fonts-noto-cjk, qt6-image-formats-plugins")
foreach(package IN LISTS VANTREL_RUNTIME_PACKAGES)
  string(APPEND CPACK_DEBIAN_APP_PACKAGE_DEPENDS ", ${package}")
endforeach()
set(CPACK_DEBIAN_APP_PACKAGE_RECOMMENDS "gnome-keyring")
set(CPACK_DEBIAN_APP_PACKAGE_SUGGESTS "vantrel-standin")
# CPack indents the lines after the first by one space for the control file.
set(CPACK_COMPONENT_APP_DESCRIPTION "photography studio desktop application
Vantrel runs a photography studio's work: projects with their drafts,
the customers' picks and the retouched finals, group shoots, a customer
register, the shooting schedule with reservations, the studio's showcase
of packages and portfolios, its team and rights, and its wallet. Local
photo tools cull, delete rejects with their RAW files, compress and
watermark in batches, extract by names and split a group's photos; a
built-in FTP receiver takes photos straight from cameras.")

set(CPACK_DEBIAN_STANDIN_PACKAGE_NAME vantrel-standin)
set(CPACK_DEBIAN_STANDIN_PACKAGE_SECTION devel)
# The stand-in keeps its data in SQLite through Qt's driver plugin.
set(CPACK_DEBIAN_STANDIN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_COMPONENT_STANDIN_DESCRIPTION "local stand-in of the Vantrel studio backend
A program that plays the studio backend (HTTP API and WebSocket) and the
cloud storage on one machine, with a demo studio, for trying the Vantrel
application and for testing it. It is not needed to use Vantrel with a
studio's real backend.")

include(CPack)

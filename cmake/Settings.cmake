# Built-in defaults of the application's settings. They point at the local
# stand-in on loopback; a release build overrides them on the cmake command line.
set(VANTREL_API_BASE_URL "http://127.0.0.1:47800" CACHE STRING "Studio backend HTTP API base URL")
set(VANTREL_WS_URL "ws://127.0.0.1:47800/ws" CACHE STRING "Studio backend WebSocket URL")
set(VANTREL_CDN_BASE_URL "http://127.0.0.1:47800/cdn/" CACHE STRING "Base URL of the backend's images")
set(VANTREL_REGION_QUERY_HOST "http://127.0.0.1:47800/qiniu-uc" CACHE STRING "Cloud storage region query endpoint")
set(VANTREL_FTP_PORT "2121" CACHE STRING "Default port of the built-in FTP receiver")
set(VANTREL_FTP_USERNAME "qd" CACHE STRING "Default user name of the built-in FTP receiver")
set(VANTREL_FTP_PASSWORD "2958" CACHE STRING "Default password of the built-in FTP receiver")
set(VANTREL_STANDIN_PORT "47800" CACHE STRING "Default port of the local stand-in")
set(VANTREL_BUILD_NUMBER "1" CACHE STRING "Build number shown and sent as the version header")

# The application's identity on a Linux desktop: the name of its desktop
# entry, its icon in the theme and its AppStream component.
set(VANTREL_APP_ID "com.vantrel.Vantrel" CACHE STRING "Reverse-DNS application id (desktop entry, icon, metainfo)")
# The day the version above (project(... VERSION)) was released: the package's
# change log and the AppStream release carry it.
set(VANTREL_RELEASE_DATE "2026-12-17" CACHE STRING "Release date of the project version (YYYY-MM-DD)")
set(VANTREL_PACKAGE_MAINTAINER "Vantrel <support@vantrel.com>" CACHE STRING "Maintainer named in the Debian packages")

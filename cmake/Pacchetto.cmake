# The Debian package: `cpack -G DEB` in the build folder (scripts/package.sh).
# Name and version come from the project; the run-time dependencies are
# those dpkg-shlibdeps finds from the binary's libraries plus what the
# program loads at run time without linking it.

# The release this version is: the metainfo and the package changelog say it.
set(ZEQ_RILASCIO_DATA "2026-12-16")
set(ZEQ_RILASCIO_RFC2822 "Wed, 16 Dec 2026 00:00:00 +0000")
string(SUBSTRING "${ZEQ_RILASCIO_DATA}" 0 4 ZEQ_RILASCIO_ANNO)

# Who made the package, "Name <address>".  The project has no address of its
# own for it, so by default it is whoever builds it, found as Debian's own
# tools find them: DEBFULLNAME and DEBEMAIL (or EMAIL, either may also be
# "Name <address>"), else the login and the machine's host name.
set(ZEQ_MANUTENTORE "" CACHE STRING "Package maintainer, \"Name <address>\" (empty: DEBFULLNAME and DEBEMAIL)")
function(zeq_manutentore risultato)
  set(indirizzo "$ENV{DEBEMAIL}")
  if(indirizzo STREQUAL "")
    set(indirizzo "$ENV{EMAIL}")
  endif()
  set(nome "$ENV{DEBFULLNAME}")
  if(indirizzo MATCHES "^(.*[^ ]) *<(.+)>$")
    if(nome STREQUAL "")
      set(nome "${CMAKE_MATCH_1}")
    endif()
    set(indirizzo "${CMAKE_MATCH_2}")
  endif()
  if(indirizzo STREQUAL "")
    set(utente "$ENV{LOGNAME}")
    if(utente STREQUAL "")
      set(utente "$ENV{USER}")
    endif()
    if(utente STREQUAL "")
      execute_process(COMMAND id -un OUTPUT_VARIABLE utente OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    cmake_host_system_information(RESULT macchina QUERY FQDN)
    set(indirizzo "${utente}@${macchina}")
  endif()
  if(nome STREQUAL "")
    string(REGEX REPLACE "@.*" "" nome "${indirizzo}")
  endif()
  set(${risultato} "${nome} <${indirizzo}>" PARENT_SCOPE)
endfunction()
set(ZEQ_MANUTENTORE_PACCHETTO "${ZEQ_MANUTENTORE}")
if(ZEQ_MANUTENTORE_PACCHETTO STREQUAL "")
  zeq_manutentore(ZEQ_MANUTENTORE_PACCHETTO)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zeqombrex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${ZEQ_EDITORE}")
set(CPACK_PACKAGE_CONTACT "${ZEQ_MANUTENTORE_PACCHETTO}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "survey coordinate calculator - calcolatore di coordinate topografiche")
# Debian's control file has one description (CPack puts the summary above
# it): the English paragraph first, then the Italian one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Zeq Ombrex converts survey points between cartesian coordinates (X north,
Y east) and polar ones (distance, direction angle in gon), both relative to
a station, in two worksheets.  Listings of the computed points are saved,
reopened and printed; a database of known points feeds stations and points
into the worksheets.  The user interface is in Italian.
.
Zeq Ombrex trasforma punti topografici da coordinate cartesiane (X nord,
Y est) a polari (distanza, angolo di direzione in gon) e viceversa, rispetto
a una stazione, in due fogli di lavoro.  Il listato dei punti calcolati si
salva, si riapre e si stampa; un database di punti noti fornisce stazioni e
punti ai fogli di lavoro.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZEQ_MANUTENTORE_PACCHETTO}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(NOT ZEQ_SITO STREQUAL "")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ZEQ_SITO}")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so not found by dpkg-shlibdeps: Qt's platform plugins
# (X11, Wayland), Qt's own Italian texts, the fonts the windows are laid out
# in (Liberation Sans has Arial's metrics), the CUPS client for printing.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-liberation, fonts-dejavu-core, cups-client")
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/SezioniInutili.cmake)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Only what `cmake --install` puts under the prefix goes into the package.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

include(CPack)

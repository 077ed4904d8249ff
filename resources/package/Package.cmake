# The Debian package: `cmake --build build --target package` runs CPack, which
# installs the tree under /usr as `cmake --install` does and packs it as
# corvale_<version>_<arch>.deb. The libraries it needs are found by
# dpkg-shlibdeps in the binaries themselves.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvale)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${CORVALE_MAKER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "loan calculator with a what-if table")
set(CPACK_PACKAGE_DESCRIPTION
  "Corvale works out the payment, the loan amount, the interest rate or the
number of payments of a loan from the other three, for payments from daily to
yearly. Quoted rates are read as nominal annual rates compounded twice a year,
whatever the payment frequency.

A table of 11 by 7 figures shows how the result changes when two of the inputs
step up and down around your own, by increments you choose. The table prints
as a one-page chart, to paper or to PDF. The payment schedule lists every
payment of the loan, with extra payments if you make any, and prints too.
The command corvale-solve runs the same mathematics from scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CORVALE_MAKER_BRAND} <${CORVALE_SUPPORT_MAIL}>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${CORVALE_HOME_PAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What no binary links, so dpkg-shlibdeps cannot see it: the pictures are
# drawn by Qt's SVG icon engine, a plugin of libqt6svg6; the fixed layouts are
# measured in Liberation Sans; the update check needs the certificates to
# trust the maker's server.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ca-certificates)
include(CPack)

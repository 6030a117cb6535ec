// libFuzzer target: the vendor's version manifest (/version.json). A manifest taken over has a
// usable version, which compares equal to itself.

#include "features/updates/UpdateManifest.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const ManifestReading reading = readUpdateManifest(fuzz::bytes(data, size));
    if (reading.problem == ManifestReading::Problem::None) {
        const UpdateManifest &manifest = reading.manifest;
        fuzz::require(isUsableVersionText(manifest.version) && compareVersions(manifest.version, manifest.version) == 0);
        fuzz::require(manifest.sha256 == manifest.sha256.toLower() && manifest.url == manifest.url.trimmed());
        const int against = compareVersions(manifest.version, QStringLiteral("1.2.3"));
        fuzz::require((against > 0) == (compareVersions(QStringLiteral("1.2.3"), manifest.version) < 0));
    }
    return 0;
}

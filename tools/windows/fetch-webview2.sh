#!/usr/bin/env bash
# Fetches the web view's SDK from NuGet and lays out what the Windows build uses:
#   <out>/include/  WebView2.h, WebView2EnvironmentOptions.h and an EventToken.h that forwards to
#                   mingw-w64's lower-case eventtoken.h (WebView2.h spells it with capitals)
#   <out>/x64/      WebView2Loader.dll, the loader the program ships beside its executable
# The package is restored once by a throwaway project into the cache folder, so a second run
# needs no network. Usage: fetch-webview2.sh <out> [version]
set -euo pipefail
out="${1:?usage: fetch-webview2.sh <out> [version]}"
version="${2:-1.0.4314.35}"
cache="${PRAVELA_BUILD_CACHE:-/var/cache/pravela-build}/nuget"
package="$cache/microsoft.web.webview2/$version"

if [[ ! -f "$package/build/native/include/WebView2.h" ]]; then
  command -v dotnet >/dev/null || { echo "fetch-webview2: dotnet is not installed" >&2; exit 2; }
  project="$(mktemp -d)"
  trap 'rm -rf "$project"' EXIT
  # PackageDownload takes the package as it is, without asking whether the throwaway
  # project's framework could use it; the framework is the one the installed SDK targets.
  framework="net$(dotnet --version | cut -d. -f1).0"
  cat >"$project/fetch.csproj" <<XML
<Project Sdk="Microsoft.NET.Sdk">
  <PropertyGroup><TargetFramework>$framework</TargetFramework></PropertyGroup>
  <ItemGroup><PackageDownload Include="Microsoft.Web.WebView2" Version="[$version]" /></ItemGroup>
</Project>
XML
  mkdir -p "$cache"
  dotnet restore "$project/fetch.csproj" --packages "$cache" -v quiet --nologo
fi

mkdir -p "$out/include" "$out/x64"
cp "$package/build/native/include/WebView2.h" \
   "$package/build/native/include/WebView2EnvironmentOptions.h" "$out/include/"
printf '#include <eventtoken.h>\n' >"$out/include/EventToken.h"
cp "$package/build/native/x64/WebView2Loader.dll" "$out/x64/"
echo "$version" >"$out/version"

// The web view's SDK header. Its folder is a system include folder of the build: the header is
// written for another compiler and carries that compiler's pragmas.
#pragma once

#include <windows.h>

#include <WebView2.h>

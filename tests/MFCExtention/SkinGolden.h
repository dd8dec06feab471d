// Captures of the skinned controls against the goldens a person has looked at.
#pragma once

#include "WindowDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#ifndef SKIN_GOLDEN_DIR
#error SKIN_GOLDEN_DIR names the folder of the golden captures
#endif

namespace skingolden {

inline std::wstring GoldenPath(const wchar_t* name)
{
    std::string dir = SKIN_GOLDEN_DIR;
    return std::wstring(dir.begin(), dir.end()) + L"/" + name;
}

// Compares a capture with its golden (the capture is left in the temp folder's skin-captures):
// pixels differ when a channel differs by more than 40. Text may be rendered a little differently
// where Wine's font rendering varies, so up to maxShare of the pixels may differ. Inside the exact
// rectangles (drawing without text that the golden alone checks) every pixel must be the golden's.
// With SKIN_UPDATE_GOLDENS set the capture becomes the golden.
inline void ExpectLikeGolden(const windriver::Image& img, const wchar_t* name, double maxShare,
                             const std::vector<RECT>& exact = {})
{
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    std::wstring out = std::wstring(tmp) + L"skin-captures\\";
    CreateDirectoryW(out.c_str(), nullptr);
    out += name;
    ASSERT_TRUE(windriver::WritePng(img, out.c_str()));
    if (GetEnvironmentVariableW(L"SKIN_UPDATE_GOLDENS", nullptr, 0)) {
        ASSERT_TRUE(windriver::WritePng(img, GoldenPath(name).c_str()));
        return;
    }
    windriver::Image golden;
    ASSERT_TRUE(windriver::ReadPng(GoldenPath(name).c_str(), golden))
        << "golden missing; capture in " << std::string(out.begin(), out.end());
    ASSERT_EQ(golden.width, img.width);
    ASSERT_EQ(golden.height, img.height);
    size_t differ = 0;
    for (size_t i = 0; i < img.pixels.size(); ++i)
        differ += windriver::PixelsDiffer(img.pixels[i], golden.pixels[i], 40);
    EXPECT_LE(double(differ), maxShare * double(img.pixels.size())) << differ << " pixels differ from the golden";
    for (const RECT& r : exact) {
        size_t exactDiffer = 0;
        for (int y = std::max(0, int(r.top)); y < std::min(img.height, int(r.bottom)); ++y)
            for (int x = std::max(0, int(r.left)); x < std::min(img.width, int(r.right)); ++x)
                exactDiffer += img.At(x, y) != golden.At(x, y);
        EXPECT_EQ(0u, exactDiffer) << "pixels differ from the golden in (" << r.left << ", " << r.top << ") - ("
                                   << r.right << ", " << r.bottom << ")";
    }
}

} // namespace skingolden

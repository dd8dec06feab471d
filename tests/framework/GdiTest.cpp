/*
 * Tests for the GDI wrappers: point fonts sized from the screen's vertical resolution, ownership
 * of brushes and regions, and the CRect/CPoint arithmetic. The ownership test checks that the
 * temporary wrapper SelectObject returns leaves its handle alive when AfxCleanupTemporaries runs,
 * while an owning CBrush deletes its brush when destroyed.
 */
#include "framework/Afx.h"
#include "framework/TempMap.h"

#include <gtest/gtest.h>

TEST(GdiWrappers, PointFontHeightFollowsDeviceResolution)
{
    HDC screen = GetDC(nullptr);
    if (!screen)
        GTEST_SKIP() << "no screen device context";
    // A size in tenths of a point becomes a negative pixel height of dpi*tenths/720, so at 96 dpi,
    // 120 tenths gives -16.
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    for (int tenths : {80, 90, 100, 120, 145}) {
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(tenths, L"Tahoma"));
        LOGFONTW lf;
        ASSERT_EQ(int(sizeof(lf)), font.GetLogFont(&lf));
        EXPECT_EQ(-(dpi * tenths / 720), lf.lfHeight) << tenths;
        EXPECT_STREQ(L"Tahoma", lf.lfFaceName);
    }
}

TEST(GdiWrappers, OwnersDeleteTheirObjectsAndTemporariesDoNot)
{
    HBRUSH raw = nullptr;
    {
        CBrush brush(RGB(1, 2, 3));
        raw = brush;
        ASSERT_NE(nullptr, raw);
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        CBrush* old = dc.SelectObject(&brush);
        ASSERT_NE(nullptr, old);
        HGDIOBJ previous = old->m_hObject;
        // Selecting the old brush back returns a wrapper whose handle is the test's brush.
        EXPECT_EQ(raw, dc.SelectObject(old)->m_hObject);
        AfxCleanupTemporaries();  // the previous brush survives its temporary wrapper
        EXPECT_EQ(DWORD(OBJ_BRUSH), GetObjectType(previous));
        EXPECT_EQ(DWORD(OBJ_BRUSH), GetObjectType(raw));
    }
    EXPECT_EQ(0u, GetObjectType(raw));  // deleted with its owner

    CRgn a, b, both;
    ASSERT_TRUE(a.CreateRectRgn(0, 0, 10, 10));
    ASSERT_TRUE(b.CreateRectRgn(5, 5, 20, 20));
    ASSERT_TRUE(both.CreateRectRgn(0, 0, 0, 0));
    // Two overlapping squares joined with OR make a non-rectangular region; (15,2) lies above the
    // second square and to the right of the first, so it is outside.
    EXPECT_EQ(COMPLEXREGION, both.CombineRgn(&a, &b, RGN_OR));
    EXPECT_TRUE(both.PtInRegion(15, 15));
    EXPECT_FALSE(both.PtInRegion(15, 2));
    EXPECT_GT(both.GetRegionData(nullptr, 0), 0);
}

TEST(GdiWrappers, RectangleHelpers)
{
    CRect r(10, 20, 110, 70);
    EXPECT_EQ(100, r.Width());
    EXPECT_EQ(50, r.Height());
    EXPECT_EQ(CPoint(60, 45), r.CenterPoint());
    // The centre of (10,20)-(110,70) is (60,45), and deflating by 5 on every side gives
    // (15,25)-(105,65).
    r.DeflateRect(5, 5);
    EXPECT_EQ(CRect(15, 25, 105, 65), r);
    r.OffsetRect(-15, -25);
    EXPECT_EQ(CPoint(0, 0), r.TopLeft());
    EXPECT_TRUE(r.PtInRect(CPoint(89, 39)));
    EXPECT_FALSE(r.PtInRect(CPoint(90, 40)));  // right and bottom edges are outside
    // MAKELPARAM packs 16-bit halves, so the CPoint constructor must sign-extend the low word for
    // -3 to come back.
    CPoint p(LPARAM(MAKELPARAM(-3, 7)));
    EXPECT_EQ(-3, p.x);
    EXPECT_EQ(7, p.y);
}

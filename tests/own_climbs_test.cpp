// Ticking, unticking and track import as the window drives them: the own log, the joined dates,
// the map and the questions asked through the shell.
#include <gtest/gtest.h>

#include "MapViewFixture.h"
#include "RidgeTrack.h"
#include "lists/HillLists.h"
#include "log/ClimbingLog.h"
#include "log/OwnClimbs.h"
#include "map/LabelLayer.h"

namespace {

// Hill numbers looked up in the hill table; the ridge track in these tests passes these three
// summits.
constexpr int32_t kHelvellyn = 2515, kNethermost = 2517, kDollywaggon = 2524;

class OwnClimbsTest : public MapViewTest {
protected:
    // Four plain 400 by 400 tiles, NY31, NY32, NY41 and NY42, make an 800 by 800 map.
    void SetUp() override
    {
        MapViewTest::SetUp();
        // Four plain tiles around Helvellyn: NY31 at the bottom-left of an 800 x 800 map.
        for (int e : {3, 4})
            for (int n : {1, 2})
                ASSERT_TRUE(fixtures::WriteRgbTiff(TilePath("NY", e, n), 400, 400,
                                                   [](int, int) { return fixtures::Rgb(240, 240, 230); }));
        SetMapSize(800, 800);
    }
    // Composes with NY31 as the origin tile and rewrites the map bitmap, whose bytes the track and
    // plain-map checks compare.
    void Compose() { view.ComposeTileMap("NY", 3, 1); }
    std::string MapBytes() { return TempDir::Read(view.MapBitmapPath); }
    // Gives -1 when the view holds no dates at all, which tells "no log of either kind" apart from
    // "not climbed", which is 0.
    int32_t Shown(int32_t number) const
    {
        return view.ClimbedDates ? (*view.ClimbedDates)[static_cast<size_t>(number)] : -1;
    }
    std::string OwnLogPath() { return dir / "data home/brackwold/climbs.csv"; }
};

TEST_F(OwnClimbsTest, ATickFromTheMapShowsAtOnceAndSurvivesARestart)
{
    OwnClimbs climbs(view, OwnLogPath());
    climbs.Start();
    EXPECT_EQ(view.ClimbedDates, nullptr);  // no log of either kind
    Compose();
    // Helvellyn's summit pixel: 4,245 m east and 5,111 m north of the map's corner.
    const HillRecord* hill = climbs.HillAt(169, 800 - 204);
    ASSERT_NE(hill, nullptr);
    EXPECT_EQ(hill->number, kHelvellyn);
    // A pixel far from any summit finds no hill.
    EXPECT_EQ(climbs.HillAt(20, 20), nullptr);  // open fell, no summit near

    // The fake date prompt returns the queued answers in turn; 0 stands for cancel.
    shell.dateAnswers = {20230617};
    shell.calls.clear();
    ASSERT_TRUE(climbs.MarkAsClimbed(kHelvellyn));
    ASSERT_EQ(shell.datePrompts.size(), 1u);
    EXPECT_EQ(shell.datePrompts[0], "On which day did you climb Helvellyn (949 m)?");
    EXPECT_EQ(Shown(kHelvellyn), 20230617);
    // One tick refreshes the map picture exactly once.
    EXPECT_EQ(std::count(shell.calls.begin(), shell.calls.end(), "picture:" + view.MapBitmapPath), 1);
    EXPECT_TRUE(climbs.InOwnLog(kHelvellyn));
    view.UpdateHoverInfo(169, 800 - 204);
    EXPECT_NE(view.infoText.find("Date Climbed 17/06/2023"), std::string::npos) << view.infoText;

    // Cancel changes nothing.
    shell.dateAnswers = {0};
    EXPECT_FALSE(climbs.MarkAsClimbed(kNethermost));
    EXPECT_EQ(Shown(kNethermost), 0);

    // The next run reads it back.
    FakeShell shell2;
    // A fresh shell and view stand for the next run; the log is read back without any message.
    MapView view2(shell2);
    OwnClimbs again(view2, OwnLogPath());
    again.Start();
    ASSERT_NE(view2.ClimbedDates, nullptr);
    EXPECT_EQ((*view2.ClimbedDates)[kHelvellyn], 20230617);
    EXPECT_TRUE(shell2.messages.empty());

    ASSERT_TRUE(climbs.Unmark(kHelvellyn));
    // With the only climb unticked, the view goes back to holding no dates.
    EXPECT_EQ(view.ClimbedDates, nullptr);  // no climb left of either kind
    EXPECT_FALSE(climbs.InOwnLog(kHelvellyn));
}

TEST_F(OwnClimbsTest, UnmarkLeavesTheWebsitesClimbAndTheArrayStaysThePlaceWindowsRead)
{
    auto website = std::make_unique<std::vector<int32_t>>(static_cast<size_t>(LargestHillNumber()) + 1, 0);
    (*website)[kHelvellyn] = 20100505;
    OwnClimbs climbs(view, OwnLogPath());
    climbs.Start(std::move(website));
    // The window keeps this pointer; after ticking and unticking, the view must still point at the
    // same array.
    const std::vector<int32_t>* held = view.ClimbedDates;
    Compose();
    shell.dateAnswers = {20090101};
    ASSERT_TRUE(climbs.MarkAsClimbed(kHelvellyn));
    // The earlier of the own log's date and the website's date is shown, and unticking falls back
    // to the website's.
    EXPECT_EQ(Shown(kHelvellyn), 20090101);  // the earlier climb
    ASSERT_TRUE(climbs.Unmark(kHelvellyn));
    EXPECT_EQ(Shown(kHelvellyn), 20100505);  // the website's stays
    EXPECT_EQ(view.ClimbedDates, held);
}

TEST_F(OwnClimbsTest, ATrackWithoutTimeAsksForTheDayAndAddsTheTickedHills)
{
    TempDir::Write(dir / "ridge.gpx", HelvellynRidgeGpx(false));
    OwnClimbs climbs(view, OwnLogPath());
    climbs.Start();
    Compose();
    shell.dateAnswers = {20200101};
    // Helvellyn is ticked first so that the import lists it as already climbed and unticked.
    ASSERT_TRUE(climbs.MarkAsClimbed(kHelvellyn));

    shell.trackFile = dir / "ridge.gpx";
    shell.dateAnswers = {20230618};
    // The walker leaves Dollywaggon Pike out.
    shell.editRows = [](std::vector<TrackHillRow>& rows) { rows[0].ticked = false; };
    // The fake applies editRows to the offered rows before confirming; row 0 is Dollywaggon Pike.
    ASSERT_TRUE(climbs.ImportTrack());
    ASSERT_EQ(shell.datePrompts.size(), 2u);
    EXPECT_EQ(shell.datePrompts[1], "The track ridge.gpx has no time stamps. On which day did you walk it?");
    EXPECT_EQ(shell.shownTrack, "ridge.gpx");
    EXPECT_EQ(shell.shownDate, 20230618);
    ASSERT_EQ(shell.shownRows.size(), 3u);
    const TrackHillRow& nethermost = shell.shownRows[1];
    EXPECT_EQ(nethermost.number, kNethermost);
    EXPECT_EQ(nethermost.name, "Nethermost Pike");
    EXPECT_EQ(nethermost.metres, 891);
    EXPECT_EQ(nethermost.distance, 30);
    EXPECT_TRUE(nethermost.ticked);
    EXPECT_EQ(shell.shownRows[0].number, kDollywaggon);
    EXPECT_EQ(shell.shownRows[2].number, kHelvellyn);
    EXPECT_EQ(shell.shownRows[2].climbedDate, 20200101);
    EXPECT_FALSE(shell.shownRows[2].ticked);  // already climbed

    // Only the newly ticked hill is appended, with the track's file name as its source; the
    // earlier manual line stays and Dollywaggon Pike is absent.
    EXPECT_EQ(TempDir::Read(OwnLogPath()), "number,date,source\n2515,2020-01-01,manual\n2517,2023-06-18,ridge.gpx\n");
    EXPECT_EQ(Shown(kNethermost), 20230618);
    EXPECT_EQ(Shown(kDollywaggon), 0);

    // The track is drawn over the tiles: the line between its second and third points.
    EXPECT_TRUE(climbs.HasTrack());
    // A pixel on the track line carries kTrackColour; after ClearTrack the map is redrawn without
    // it.
    EXPECT_EQ(MapPixel(MapBytes(), 175, 800 - 160), kTrackColour);
    climbs.ClearTrack();
    EXPECT_FALSE(climbs.HasTrack());
    EXPECT_NE(MapPixel(MapBytes(), 175, 800 - 160), kTrackColour);
}

TEST_F(OwnClimbsTest, ATrackWithTimeTakesItsDayAndCancelAddsNothing)
{
    TempDir::Write(dir / "timed.gpx", HelvellynRidgeGpx(true));
    OwnClimbs climbs(view, OwnLogPath());
    climbs.Start();
    Compose();
    // Declining the offered hills still draws the track, but asks for no date and writes no log.
    shell.confirmTrack = false;
    EXPECT_FALSE(climbs.ImportTrackFile(dir / "timed.gpx"));
    EXPECT_TRUE(shell.datePrompts.empty());
    EXPECT_EQ(shell.shownDate, 20230617);
    EXPECT_FALSE(std::filesystem::exists(OwnLogPath()));
    EXPECT_TRUE(climbs.HasTrack());  // the track stays drawn
    shell.confirmTrack = true;
    ASSERT_TRUE(climbs.ImportTrackFile(dir / "timed.gpx"));
    // On confirmation, Dollywaggon Pike gets the track's own day.
    EXPECT_EQ(Shown(kDollywaggon), 20230617);
}

// Cancel while the track is read, or while its hills are looked for: nothing is drawn, asked,
// told or written, and a track already on the map stays.
TEST_F(OwnClimbsTest, CancellingTheImportChangesNothing)
{
    TempDir::Write(dir / "timed.gpx", HelvellynRidgeGpx(true));
    OwnClimbs climbs(view, OwnLogPath());
    climbs.Start();
    Compose();
    const std::string before = MapBytes();
    for (int stopAt : {0, 1}) {
        // stopAtTelling n cancels at the progress report numbered n from 0, so n + 1 reports are
        // recorded before the import stops.
        shell.stopAtTelling = stopAt;
        shell.progressTold.clear();
        EXPECT_FALSE(climbs.ImportTrackFile(dir / "timed.gpx")) << stopAt;
        EXPECT_EQ(shell.progressTold.size(), static_cast<size_t>(stopAt + 1)) << stopAt;
        EXPECT_FALSE(climbs.HasTrack()) << stopAt;
        EXPECT_TRUE(shell.messages.empty()) << stopAt;
        EXPECT_TRUE(shell.shownRows.empty()) << stopAt;
        EXPECT_EQ(MapBytes(), before) << stopAt;
        EXPECT_FALSE(std::filesystem::exists(OwnLogPath())) << stopAt;
    }
    EXPECT_EQ(shell.calls.back(), "progress:Reading the track timed.gpx and looking for the hills along it...");

    // Run through, the progress reaches the end and the hills are offered.
    shell.stopAtTelling = -1;
    shell.progressTold.clear();
    shell.confirmTrack = false;
    EXPECT_FALSE(climbs.ImportTrackFile(dir / "timed.gpx"));
    EXPECT_EQ(shell.shownRows.size(), 3u);
    ASSERT_FALSE(shell.progressTold.empty());
    EXPECT_DOUBLE_EQ(shell.progressTold.back(), 1.0);
    EXPECT_TRUE(climbs.HasTrack());
    // A later import cancelled leaves that track drawn.
    shell.stopAtTelling = 0;
    EXPECT_FALSE(climbs.ImportTrackFile(dir / "timed.gpx"));
    EXPECT_TRUE(climbs.HasTrack());
}

TEST_F(OwnClimbsTest, ABadTrackGetsItsMessageAndLeavesTheMapAlone)
{
    OwnClimbs climbs(view, OwnLogPath());
    climbs.Start();
    Compose();
    const std::string before = MapBytes();
    // A short binary file, not XML: it must be refused under the import caption.
    TempDir::Write(dir / "garbage.gpx", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10));
    EXPECT_FALSE(climbs.ImportTrackFile(dir / "garbage.gpx"));
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0].caption, "Import GPX track");
    EXPECT_NE(shell.messages[0].text.find("is not a GPX file"), std::string::npos) << shell.messages[0].text;
    EXPECT_FALSE(climbs.HasTrack());
    EXPECT_EQ(MapBytes(), before);
    // An empty trackFile makes the fake file dialog report a cancel.
    shell.trackFile = "";
    EXPECT_FALSE(climbs.ImportTrack());  // the file dialog cancelled
}

TEST_F(OwnClimbsTest, WithNoOwnLogAndNoTrackTheMapIsAsBefore)
{
    // All hill labels are drawn, so any change to the label layer would show up in the compared
    // bytes.
    view.labelLayer.selection = kAllHills;
    Compose();
    const std::string plain = MapBytes();

    OwnClimbs climbs(view, OwnLogPath());
    climbs.Start();
    EXPECT_EQ(view.ClimbedDates, nullptr);
    Compose();
    EXPECT_EQ(MapBytes(), plain);
    climbs.ClearTrack();  // no track: nothing to do
    Compose();
    EXPECT_EQ(MapBytes(), plain);
    EXPECT_TRUE(shell.messages.empty());
}

TEST_F(OwnClimbsTest, DamagedLinesAreToldOnceAtStartAndKept)
{
    std::filesystem::create_directories(dir / "data home/brackwold");
    TempDir::Write(OwnLogPath(), "number,date,source\n2515,2020-01-01,manual\nHelvellyn,yesterday\n");
    OwnClimbs climbs(view, OwnLogPath());
    climbs.Start();
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0].caption, "Your climbing log");
    EXPECT_NE(shell.messages[0].text.find("line 3"), std::string::npos) << shell.messages[0].text;
    Compose();
    shell.dateAnswers = {20210101};
    ASSERT_TRUE(climbs.MarkAsClimbed(kNethermost));
    EXPECT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(TempDir::Read(OwnLogPath()),
              "number,date,source\n2515,2020-01-01,manual\nHelvellyn,yesterday\n2517,2021-01-01,manual\n");
}

} // namespace

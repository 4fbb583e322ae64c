/*
 * Tests how paths of the form :label:/rest are split, then resolved to a mount point through a
 * replaceable TVolumeServices lookup. It also covers the prompt callback, which is repeated while
 * a label stays unmounted.
 */
#include "common/fs/VolumePaths.h"

#include <gtest/gtest.h>

#include <map>

TEST(VolumePaths, Parse) {
  struct Case { const char* path; bool isVolume; const char* label; const char* rest; };
  // A doubled colon inside the label stands for one colon, and one slash after the closing colon
  // is dropped; without a closing colon the whole remainder is the label.
  const Case cases[] = {
      {":Backup disk:/Data", true, "Backup disk", "Data"},
      {":Backup disk:/Data/sub/", true, "Backup disk", "Data/sub/"},
      {":Backup disk:", true, "Backup disk", ""},
      {":Backup disk:/", true, "Backup disk", ""},
      {":a::b:/x", true, "a:b", "x"},
      {"::::/x", true, ":", "x"},
      {":no end", true, "no end", ""},
      {"::", true, "", ""},
      {":", true, "", ""},
      {"/media/disk", false, "", ""},
      {"", false, "", ""},
  };
  for (const auto& c : cases) {
    // Both outputs start as "old", so every case also shows they are overwritten, even when the
    // path is not a volume path.
    std::string label = "old", rest = "old";
    EXPECT_EQ(ParseVolumePath(c.path, label, rest), c.isVolume) << c.path;
    EXPECT_EQ(label, c.label) << c.path;
    EXPECT_EQ(rest, c.rest) << c.path;
  }
}

TEST(VolumePaths, Resolve) {
  std::map<std::string, std::string> mounted = {{"Backup disk", "/media/u/Backup disk"}, {"Root", "/"}};
  TVolumeServices fake;
  fake.MountPointOfLabel = [&mounted](const std::string& label) {
    auto it = mounted.find(label);
    return it == mounted.end() ? std::string() : it->second;
  };
  // While the scope lives, ResolveVolumePath asks the fake for mount points, and the lambda
  // answers an unknown label with an empty string.
  TScopedVolumeServices scope(fake);

  struct Case { const char* in; int result; const char* path; const char* label; };
  // Joining "/" with srv/bk must not double the slash; an unknown label leaves the path as given
  // and the label empty.
  const Case cases[] = {
      {":Backup disk:/Data", vrResolved, "/media/u/Backup disk/Data", "Backup disk"},
      {":Backup disk:", vrResolved, "/media/u/Backup disk", "Backup disk"},
      {":Root:/srv/bk", vrResolved, "/srv/bk", "Root"},
      {":Other:/Data", vrNotFound, ":Other:/Data", ""},
      {"/plain/path", vrNoLabel, "/plain/path", ""},
      {"", vrNotFound, "", ""},
  };
  for (const auto& c : cases) {
    std::string path = c.in, label;
    EXPECT_EQ(ResolveVolumePath(path, label), c.result) << c.in;
    EXPECT_EQ(path, c.path) << c.in;
    EXPECT_EQ(label, c.label) << c.in;
  }

  // The prompt is asked until the medium appears or the user cancels.
  std::vector<std::string> asked;
  auto retryThenMount = [&](const std::string& message) {
    asked.push_back(message);
    // Returning true asks again, and by the second prompt the label is mounted, so exactly two
    // prompts are recorded.
    if (asked.size() == 2) mounted["Other"] = "/media/other";
    return true;
  };
  std::string path = ":Other:/Data", label;
  EXPECT_EQ(ResolveVolumePath(path, label, retryThenMount), vrResolved);
  EXPECT_EQ(path, "/media/other/Data");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], "Volume \"Other\" not found!\nPlease insert medium!");

  mounted.erase("Other");
  int calls = 0;
  path = ":Other:/Data";
  // A callback answering false stops after one prompt and leaves the path unchanged.
  EXPECT_EQ(ResolveVolumePath(path, label, [&](const std::string&) { return ++calls, false; }), vrNotFound);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(path, ":Other:/Data");
}

#include "platform/MimeAppsList.h"

#include <gtest/gtest.h>

namespace {
const std::vector<std::string> Types = {"application/gzip", "application/x-arcavo-gze"};
constexpr const char* Ours = "arcavo-avrestore.desktop";
}  // namespace

TEST(MimeAppsList, AddPutsOursFirstAndRemoveGivesBackTheOriginal) {
  struct Case {
    const char* before;
    const char* added;
  };
  const Case cases[] = {
      {"", "[Default Applications]\napplication/gzip=arcavo-avrestore.desktop;\n"
           "application/x-arcavo-gze=arcavo-avrestore.desktop;\n"},
      // xdg-mime writes single ids without ';'; the other application stays
      // behind ours, and other groups and types are left alone.
      {"[Added Associations]\napplication/gzip=org.gnome.FileRoller.desktop;\n\n"
       "[Default Applications]\ntext/plain=gedit.desktop\napplication/gzip=org.gnome.FileRoller.desktop\n\n"
       "[Removed Associations]\nimage/png=gimp.desktop;\n",
       "[Added Associations]\napplication/gzip=org.gnome.FileRoller.desktop;\n\n"
       "[Default Applications]\ntext/plain=gedit.desktop\n"
       "application/gzip=arcavo-avrestore.desktop;org.gnome.FileRoller.desktop\n"
       "application/x-arcavo-gze=arcavo-avrestore.desktop;\n\n"
       "[Removed Associations]\nimage/png=gimp.desktop;\n"},
      // A group without entries of ours goes after the others; no final
      // newline and CRLF lines are kept where nothing changes.
      {"# mine\r\n[Added Associations]\r\nx/y=a.desktop;",
       "# mine\r\n[Added Associations]\r\nx/y=a.desktop;\n\n[Default Applications]\n"
       "application/gzip=arcavo-avrestore.desktop;\napplication/x-arcavo-gze=arcavo-avrestore.desktop;\n"},
      // Ours already listed further back moves to the front; blanks around
      // '=' and a CR stay.
      {"[Default Applications]\r\napplication/gzip = a.desktop;arcavo-avrestore.desktop;b.desktop;\r\n",
       "[Default Applications]\r\napplication/gzip = arcavo-avrestore.desktop;a.desktop;b.desktop;\r\n"
       "application/x-arcavo-gze=arcavo-avrestore.desktop;\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    const std::string added = AddDefaultApplication(c.before, Types, Ours);
    EXPECT_EQ(added, c.added);
    EXPECT_EQ(AddDefaultApplication(added, Types, Ours), added) << "adding twice";
    for (const auto& type : Types) EXPECT_EQ(DefaultApplications(added, type).front(), Ours) << type;
  }
  // Removing gives back every text that did not list ours yet (a missing
  // final newline excepted).
  for (const auto& c : {cases[0], cases[1]})
    EXPECT_EQ(RemoveDefaultApplication(c.added, Types, Ours), c.before);
  EXPECT_EQ(RemoveDefaultApplication(cases[2].added, Types, Ours), cases[2].before + std::string("\n"));
}

TEST(MimeAppsList, RemoveTouchesOnlyOurIds) {
  const std::string text =
      "[Default Applications]\n"
      "application/gzip=org.gnome.FileRoller.desktop;arcavo-avrestore.desktop;\n"
      "application/x-arcavo-gze=arcavo-avrestore.desktop\n"
      "text/plain=arcavo-avrestore.desktop;\n"  // not one of the given types
      "\n[Added Associations]\napplication/gzip=arcavo-avrestore.desktop;\n";
  EXPECT_EQ(RemoveDefaultApplication(text, Types, Ours),
            "[Default Applications]\n"
            "application/gzip=org.gnome.FileRoller.desktop;\n"
            "text/plain=arcavo-avrestore.desktop;\n"
            "\n[Added Associations]\napplication/gzip=arcavo-avrestore.desktop;\n");
  // A group left empty goes; a comment keeps it.
  EXPECT_EQ(RemoveDefaultApplication("[Default Applications]\napplication/gzip=arcavo-avrestore.desktop\n\n[A]\nk=v\n",
                                     Types, Ours),
            "[A]\nk=v\n");
  EXPECT_EQ(RemoveDefaultApplication("[Default Applications]\n# keep\napplication/gzip=arcavo-avrestore.desktop;\n",
                                     Types, Ours),
            "[Default Applications]\n# keep\n");
  const std::string unrelated = "[Default Applications]\napplication/gzip=my-arcavo-avrestore.desktop;\n";
  EXPECT_EQ(RemoveDefaultApplication(unrelated, Types, Ours), unrelated);
}

/*
 * Tests how the main program's command line is built from a TMainProgramCall and how its exit
 * codes map to messages. The built line is split again with SplitCommandLine to check that the
 * quoting round-trips.
 */
#include "common/MainProgram.h"

#include <gtest/gtest.h>

TEST(MainProgram, CommandLineOrderAndQuoting) {
  TMainProgramCall call;
  // A default call adds no switches, and a path without spaces stays unquoted.
  EXPECT_EQ(MainProgramCommandLine("/usr/bin/Arcavo", call), "/usr/bin/Arcavo");

  call.StartApp = "avstarter";
  call.Prompt = "delay";
  call.Wait = 10;
  call.Ini = "/home/u/my settings/Arcavo.ini";
  call.LogDir = "/logs";
  call.Hide = call.NoSound = call.Elevate = call.Force = call.NoAction = true;
  // Zero is still written as /delay:0, so it counts as a set value.
  call.Delay = 0;
  call.XInst = 2;
  call.Edit = true;
  call.Mode = "full";
  call.BackupDir = "Bu A1F";
  call.Parallel = true;
  call.Suspend = "standby";
  call.End = "shutdown";
  call.ErrActions = 3;
  call.LogMode = 1;
  // The empty entry is left out. An argument with a space is quoted as a whole, including its
  // switch name.
  call.TaskFiles = {"/tasks/Daily.buj", "", "/tasks/My Docs.buj"};
  const std::string line = MainProgramCommandLine("/opt/Arcavo app/Arcavo", call);
  EXPECT_EQ(line,
            "\"/opt/Arcavo app/Arcavo\" /startapp:avstarter /prompt:delay /wait:10"
            " \"/ini:/home/u/my settings/Arcavo.ini\" /logdir:/logs /hide /nosound /elevate /force /noaction"
            " /delay:0 /xinst:2 /edit /mode:full \"/backupdir:Bu A1F\" /parallel /suspend:standby"
            " /end:shutdown /erractions:3 /logmode:1 /tasks/Daily.buj \"/tasks/My Docs.buj\"");
  const auto args = SplitCommandLine(line);
  // 23 is the program, the 20 switches and the two non-empty task files.
  ASSERT_EQ(args.size(), 23u);
  EXPECT_EQ(args[0], "/opt/Arcavo app/Arcavo");
  EXPECT_EQ(args[4], "/ini:/home/u/my settings/Arcavo.ini");
  EXPECT_EQ(args.back(), "/tasks/My Docs.buj");
}

TEST(MainProgram, ExitCodeMessages) {
  struct Case { int code; const char* text; };
  const Case cases[] = {
      {0, ""},
      {1, "Task not found!"},
      {2, "Destination path not found!"},
      {3, "Source directory not found!"},
      {4, "Errors during backup!"},
      {5, "The backup was aborted by the user or due to an error!"},
      {6, "Invalid task configuration!"},
      {7, "Unexpected error!"},
      {-1, "Unexpected error!"},
      {255, "Unexpected error!"},
  };
  // Codes 1 to 6 have their own text, 0 gives an empty text, and any other code gives the generic
  // message.
  for (const auto& c : cases) EXPECT_EQ(ExitCodeMessage(c.code), c.text) << c.code;
  EXPECT_EQ(NotFoundOnSystemMessage("Arcavo"), "\"Arcavo\" not found on this system!");
}

/*
 * Empties the static hooks one by one so that nothing subscribed in one test reaches the next; a
 * hook added to RaceMenuLinks must be cleared here too.
 */
#include "race/race_links.h"

void RaceMenuLinks::ResetForTests() {
  ToMainMenu.Clear();
  ToCarSelectionMenu.Clear();
  MenuManagerExists = nullptr;
  TopBar.Clear();
  BackToOnlineScreen = nullptr;
  DestroyOnlineScreen.Clear();
  StoreTopList = nullptr;
  CurrentOnlineSetup = nullptr;
  SendTrack = nullptr;
  GetTopList = nullptr;
  OnSendTrack.Clear();
  OnError.Clear();
  OnGetTopList.Clear();
  DestroyRecorder.Clear();
  StopRecorder.Clear();
  SaveRecord = nullptr;
  GoReplay = nullptr;
  ShowNewCar.Clear();
  ShowNewWheel.Clear();
}

#pragma once

// Joins the account to every notebook screen: the sync badge in the header, the signed-in account at the top
// of the side menu, the menu's account entries (My account, Trash, Sign out, Create an account, Sign in) and
// the settings dialog's "Delete account".
// Entries it does not handle go to the hook that was installed before it.
void installAccountFrameHook();

// The texts (GBK) the user is shown for the server's reply codes, in three lists: the request texts, applied by
// the connection to every reply; the safe-box texts of the safe-box requests; and the silver-reward texts of the
// silver reward. The request and silver-reward texts leave the text as it was for a code they do not list; the
// safe-box texts give their general failure text for every other code.
#pragma once

#include <string>

// The request text of a reply code, or the text unchanged.
void GetRequestErrorText(std::string& text, int code);

// The safe-box text of a reply code, "操作失败！" for every code the list does not hold.
void GetOperationErrorText(std::string& text, int code);

// The silver-reward text of a reply code, or the text unchanged.
void GetServerErrorText(std::string& text, int code);

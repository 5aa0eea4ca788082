#include "update/update_image.h"

#include "app/tarvik_session.h"

namespace tarvik {

void CTarvikSession::Update() {}

bool CTarvikSession::LoadUpdateImage() { return false; }

void CTarvikSession::ReleaseUpdateImage() {}

}  // namespace tarvik

#pragma once

// The pictures the area editor shows on the camera views. The editor's menu, its image browser
// and the views share the one list; each inherits it, so that each names the sources as its own.
struct EditorSources
{
    // NoSource outside the editor (monitoring).
    enum ImageSource {
        NoSource = -1,
        TemplateSource,
        LiveSource,
        RecentNgSource,
        OkRecordSource,
        NgRecordSource
    };
};

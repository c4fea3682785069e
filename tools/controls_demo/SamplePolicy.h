#pragma once

namespace demo {

// A privacy policy written the way the app's document screens hold theirs: one UTF-8 HTML
// string with inline styles, a coloured page and Chinese text.
inline constexpr const char* kSamplePolicy = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>隐私政策</title></head>
<body style="background-color:#FBF6EC; color:#3A3128">
<h1 style="text-align:center; color:#8B1E1E">隐私政策</h1>
<p style="text-align:center; color:#8C8173; font-size:13px">生效日期：2026年1月1日</p>
<p>欢迎使用<b>象棋学堂</b>（以下简称“本应用”）。我们深知个人信息对您的重要性，
将按照法律法规的要求，尽力保护您的个人信息安全。请您在使用本应用前，仔细阅读并理解本政策。</p>
<h2>一、我们收集哪些信息</h2>
<p>为了向您提供棋谱浏览、人机对弈和残局闯关服务，我们会收集以下信息：</p>
<ul>
<li><b>登录信息</b>：您通过微信登录时，我们会获得您的微信昵称、头像和唯一标识（OpenID）。</li>
<li><b>学习记录</b>：您的累计学习时长、已标记的棋局和已通过的残局关卡。</li>
<li><b>设备信息</b>：设备型号和系统版本，仅用于排查故障。</li>
</ul>
<h2>二、我们如何使用这些信息</h2>
<ol>
<li>识别您的身份，同步您的学习进度；</li>
<li>统计累计学习时长，在“我的”页面中展示；</li>
<li>改进棋谱检索和引擎分析的质量。</li>
</ol>
<p>我们<i>不会</i>将您的个人信息用于本政策未载明的其他用途，也不会向任何第三方出售您的信息。</p>
<h2>三、信息的存储与保护</h2>
<p>您的信息存储在中华人民共和国境内的服务器上，我们采用加密传输（HTTPS）和访问控制等措施防止信息泄露、损毁或丢失。
账号注销后，我们将在十五个工作日内删除或匿名化处理您的个人信息。</p>
<hr>
<h3>联系我们</h3>
<p>如您对本政策有任何疑问，请发送邮件至 <a href="mailto:privacy@tavlon.example">privacy@tavlon.example</a>，
或访问 <a href="https://tavlon.example/help">帮助中心</a>。We usually reply within three working days.</p>
</body></html>)HTML";

}  // namespace demo

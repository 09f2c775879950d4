// Interpreted code of the widget tests: it reaches the widgets through Game.dll and Engine.dll only.
using System;
using System.Collections.Generic;
using Engine;
using Engine.UI;
using Game.UI;

namespace HotUpdateScripts
{
    public static class Trace
    {
        static List<string> _events = new List<string>();

        public static void Add(string e) { _events.Add(e); }
        public static string Take()
        {
            string text = string.Join(";", _events.ToArray());
            _events.Clear();
            return text;
        }
    }

    public static class Widgets
    {
        static readonly Action<SceneObject> s_selected = o => Trace.Add("select " + (o == null ? "null" : o.name));

        public static void SubscribeTabs(SceneObject holder)
        {
            MultiBtnHelper tabs = holder.GetComponent<MultiBtnHelper>();
            tabs.selectActionEvent += s_selected;
            tabs.selectActionEvent += o => Trace.Add("second " + o.name);
        }

        public static void UnsubscribeTabs(MultiBtnHelper tabs)
        {
            tabs.selectActionEvent -= s_selected;
        }

        public static string DescribeTabs(MultiBtnHelper tabs)
        {
            List<string> parts = new List<string>();
            foreach (BtnMsg msg in tabs.GetBtnMsgs())
                parts.Add(msg.btn.gameObject.name + (msg.isSelect ? "*" : "") + (msg.onSelectSprite == null ? "" : "+"));
            return string.Join(" ", parts.ToArray()) + " default " + tabs.isHasDefaultSelect + "/" + tabs.defaultSelectIndex;
        }

        public static void ClickTab(MultiBtnHelper tabs, SceneObject tab)
        {
            tabs.ButtonClick(tab);
        }

        public static void ShowTab(MultiBtnHelper tabs, int index)
        {
            tabs.ActiveBtnWithIndex(index);
        }

        public static string TurnPages(ScrollWithPage pages)
        {
            pages.PageChangeEvent += () => Trace.Add("page " + pages.GetPageNum());
            pages.SetPageCount(3);
            pages.PrePage();
            pages.NextPage();
            pages.NextPage();
            pages.RefreshPageCount();
            return pages.currentPage + "/" + pages.totalPage;
        }

        public static string Format(long num)
        {
            return NumToChar.Instance.ToChar(num);
        }

        public static void SubscribeClose(ClickClose panel)
        {
            panel.clickCloseEvent += () => Trace.Add("closed");
            panel.clickCloseEvent += () => { throw new InvalidOperationException("a listener's fault"); };
            panel.clickCloseEvent += () => Trace.Add("after the fault");
        }

        static ItemClick s_item;

        public static void SubscribeItem(ItemClick item)
        {
            s_item = item;
            item.clickEvent += () => Trace.Add("item");
        }

        public static string Notice(string msg)
        {
            NoticePanel panel = NoticePanel.Instance;
            panel.Display(msg);
            return panel.content.text + " " + panel.gameObject.activeSelf;
        }

        public static string Marquee(global::UI.ScrollText marquee)
        {
            marquee.speed = 4;
            marquee.text = "changed";
            marquee.enabled = false;
            marquee.enabled = true;
            return marquee.main.text + " " + marquee.speed + " " + marquee.mainRect.sizeDelta.x;
        }

        public static string MarqueeState(global::UI.ScrollText marquee)
        {
            return marquee.isScrolled + " " + marquee.origin + " " + marquee.mainRect.anchoredPosition.x;
        }

        public static string Grow(RectTransform rect)
        {
            Tween.SizeDelta(rect, new Vector2(50, 20), 0.5f, Ease.Linear);
            return Tween.IsTweening(rect).ToString();
        }

        // The item kept from SubscribeItem, destroyed since.
        public static string TouchGone()
        {
            try {
                s_item.clickEvent += () => Trace.Add("never");
                return "no error";
            } catch (MissingReferenceException) {
                return "missing";
            }
        }

        public static string BadTween(RectTransform rect)
        {
            try {
                Tween.SizeDelta(rect, new Vector2(float.NaN, 1), 1f);
                return "no error";
            } catch (ArgumentException e) {
                return e.Message;
            }
        }
    }
}
